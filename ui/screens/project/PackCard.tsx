// The parts every pack form is made of: a card with the button that loads or deletes its pack,
// a box of fields that stays dim and disabled until the pack is loaded, and the pack's icon
// card below; and the labelled fields themselves.
//
// Text fields keep the text as typed (useDraftText) while the record follows it: a version
// typed as "1.2." is held as [1, 2] until its last part comes, and a name edited on one card
// may rename another card's pack, whose field then takes the new value.
import { useId, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { InputField } from "../components/InputField";
import { PackIconCard, type PackIconCardProps } from "../components/PackIconCard";
import { TextArea } from "../components/TextArea";
import { useDraftText } from "../components/useDraftText";
import { formatVersion, isVersionInput, parseVersionText, sameVersion } from "../components/versionText";

const LABEL_CLASS = "text-sm font-bold uppercase tracking-wide text-white";

export interface PackCardProps {
  "data-testid": string;
  loaded: boolean;
  /** Catalog key of the pack's name in the header button: "Load World Pack", "Delete World Pack". */
  packLabel: string;
  onLoad(): void;
  /** Resets the pack; the button stays disabled until that has finished. */
  onDelete(): Promise<unknown>;
  icon: PackIconCardProps;
  children: ReactNode;
}

export function PackCard({ "data-testid": testId, loaded, packLabel, onLoad, onDelete, icon, children }: PackCardProps) {
  const t = useAppStore((s) => s.t);
  const [deleting, setDeleting] = useState(false);

  const remove = async () => {
    setDeleting(true);
    try {
      await onDelete();
      useAppStore.getState().scheduleSave();
    } catch (err) {
      useAppStore.getState().addError("[PackCard] [delete] → Couldn't delete the pack | ", err);
      toast.error(t("bw.unknownError"), { id: "pack-delete-error", closeButton: true });
    } finally {
      setDeleting(false);
    }
  };

  return (
    <section data-testid={testId} data-loaded={loaded} className="flex min-w-0 flex-col gap-5">
      <Button
        variant={loaded ? "raspberry" : "accent"}
        size="lg"
        data-testid={`${testId}-header`}
        className="w-full px-4 text-lg"
        disabled={deleting}
        onClick={loaded ? () => void remove() : onLoad}
      >
        {`${t(loaded ? "bw.delete" : "bw.load")} ${t(packLabel)}`}
      </Button>
      <div
        data-testid={`${testId}-fields`}
        className={cn(
          "flex flex-col gap-4 rounded-lg border-4 border-nearly-black p-4 shadow-block transition-colors",
          loaded ? "bg-night-skye" : "bg-slate-600",
        )}
      >
        {children}
      </div>
      {/* Icons are small images: drawn at a size near their own, not stretched to the column. */}
      <div className="mx-auto w-full max-w-xs">
        <PackIconCard {...icon} />
      </div>
    </section>
  );
}

/** A label above its field; `render` gets the id that ties the two. */
export function Field({ label, render }: { label: string; render(id: string): ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className={LABEL_CLASS}>
        {label}
      </label>
      {render(id)}
    </div>
  );
}

interface TextFieldProps {
  label: string;
  value: string;
  disabled: boolean;
  onChange(text: string): void;
  placeholder?: string;
}

export function NameField({ label, value, disabled, onChange, placeholder }: TextFieldProps) {
  const [text, setText] = useDraftText(value);
  return (
    <InputField
      label={label}
      className="text-white"
      value={text}
      disabled={disabled}
      placeholder={placeholder}
      onChange={(event) => {
        setText(event.target.value);
        onChange(event.target.value);
      }}
    />
  );
}

export function DescriptionField({ label, value, disabled, onChange, placeholder, rows }: TextFieldProps & { rows: number }) {
  const [text, setText] = useDraftText(value);
  return (
    <Field
      label={label}
      render={(id) => (
        <TextArea
          id={id}
          rows={rows}
          value={text}
          disabled={disabled}
          placeholder={placeholder}
          onChange={(event) => {
            setText(event.target.value);
            onChange(event.target.value);
          }}
        />
      )}
    />
  );
}

interface VersionFieldProps {
  label: string;
  /** The stored list; an unloaded pack shows an empty field. */
  version: readonly number[] | undefined;
  disabled: boolean;
  onChange(version: number[]): void;
}

/** Digits and dots only; the record gets the numbers typed so far. */
export function VersionField({ label, version, disabled, onChange }: VersionFieldProps) {
  const [text, setText] = useDraftText(formatVersion(version), sameVersion);
  return (
    <InputField
      label={label}
      className="text-white"
      value={text}
      disabled={disabled}
      inputMode="decimal"
      onChange={(event) => {
        const next = event.target.value;
        if (!isVersionInput(next)) return;
        setText(next);
        onChange(parseVersionText(next));
      }}
    />
  );
}
