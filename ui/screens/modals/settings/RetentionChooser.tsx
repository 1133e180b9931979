// How many days old project folders are kept: a listed choice, or a custom whole number.
import { useState } from "react";
import { useAppStore } from "../../../store";
import { SelectField } from "../../components/SelectField";

export const RETENTION_CHOICES = [1, 3, 7, 14, 30] as const;
const CUSTOM = "custom";

const isListed = (days: number | undefined) => RETENTION_CHOICES.some((choice) => choice === days);

/** A typed retention is only taken when it is a whole number of days, at least one. */
export function parseCustomDays(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const days = Number(text);
  return Number.isSafeInteger(days) && days >= 1 ? days : null;
}

export interface RetentionChooserProps {
  value: number | undefined;
  onChange(days: number): void;
}

export function RetentionChooser({ value, onChange }: RetentionChooserProps) {
  const t = useAppStore((s) => s.t);
  const [custom, setCustom] = useState(!isListed(value));
  const [customText, setCustomText] = useState(() => (!isListed(value) && value !== undefined ? String(value) : ""));

  const options = [
    ...RETENTION_CHOICES.map((days) => ({
      value: String(days),
      label: `${days} ${days === 1 ? t("settings.day") : t("settings.days")}`,
    })),
    { value: CUSTOM, label: t("settings.customDay") },
  ];

  const choose = (choice: string) => {
    if (choice === CUSTOM) {
      // Custom mode waits for a typed value; the stored retention stays until then.
      setCustom(true);
      setCustomText("");
      return;
    }
    setCustom(false);
    setCustomText("");
    onChange(Number(choice));
  };

  const type = (text: string) => {
    setCustomText(text);
    const days = parseCustomDays(text);
    if (days !== null) onChange(days);
  };

  return (
    <div className="flex flex-col items-end gap-2">
      <SelectField
        data-testid="retention-select"
        aria-label={t("settings.deleteOldProjectsEvery")}
        className="w-40"
        value={custom ? CUSTOM : String(value)}
        options={options}
        onValueChange={choose}
      />
      {custom && (
        <input
          data-testid="retention-custom"
          type="number"
          min={1}
          step={1}
          inputMode="numeric"
          placeholder={t("settings.customDay")}
          value={customText}
          onChange={(e) => type(e.target.value)}
          className="h-10 w-40 rounded-md border-4 border-nearly-black bg-white px-3 text-base font-bold text-nearly-black focus:outline-none focus-visible:ring-2 focus-visible:ring-raspberry"
        />
      )}
    </div>
  );
}
