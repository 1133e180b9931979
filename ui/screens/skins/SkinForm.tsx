// The form column: the pack's box (name, version), the current skin's box (name, Steve/Alex,
// Paid/Free, delete) and the view toggles' box given as `children`. Problems show under their
// fields once the page has opened (`validating`); they never block an edit.
import type { ReactNode } from "react";
import type { SkinEntry, SkinModel, SkinPrice } from "../../model/types";
import { getDefaultTextLanguage } from "../../model/texts";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { InputField } from "../components/InputField";
import { TrashIcon } from "../components/icons";
import { useDraftText } from "../components/useDraftText";
import { formatVersion, sameVersion } from "../components/versionText";
import {
  renameCurrentSkin,
  setCurrentSkinModel,
  setCurrentSkinPrice,
  setSkinPackName,
  setSkinPackVersion,
  settleCurrentSkinName,
} from "./skinActions";
import { packNameProblem, packVersionProblem, skinNameProblem } from "./skinFormRules";
import { isPlaceholderSkin, isSkinNameTaken } from "./skinListEdits";

function Box({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <section
      data-testid={testId}
      className="flex flex-col gap-2 rounded-lg border-4 border-nearly-black bg-night-skye p-2 shadow-block"
    >
      {children}
    </section>
  );
}

interface ChoiceProps<T extends string> {
  testId: string;
  label: string;
  value: T;
  options: ReadonlyArray<[T, string]>;
  onChange(value: T): void;
}

/** Two or more buttons of which one is on: the model and the price switches. */
function Choice<T extends string>({ testId, label, value, options, onChange }: ChoiceProps<T>) {
  return (
    <div role="radiogroup" aria-label={label} data-testid={testId} className="grid grid-cols-2 gap-2">
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          role="radio"
          aria-checked={value === option}
          data-testid={`${testId}-${option}`}
          onClick={() => onChange(option)}
          className={cn(
            "h-8 rounded-md border-4 border-nearly-black text-sm font-bold uppercase tracking-wide transition-colors focus-visible:outline focus-visible:outline-2 focus-visible:outline-white",
            value === option ? "bg-raspberry text-white shadow-block-sm" : "bg-white text-nearly-black hover:bg-slate-200",
          )}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export interface SkinFormProps {
  skin: SkinEntry;
  skins: readonly SkinEntry[];
  validating: boolean;
  deleting: boolean;
  onDelete(): void;
  children: ReactNode;
}

export function SkinForm({ skin, skins, validating, deleting, onDelete, children }: SkinFormProps) {
  const t = useAppStore((s) => s.t);
  const pack = useAppStore((s) => s.project?.skinPack);
  const [versionText, setVersionText] = useDraftText(formatVersion(pack?.manifest?.header?.version), sameVersion);
  const placeholder = isPlaceholderSkin(skin);
  const packName = getDefaultTextLanguage(pack).packName;
  const shown = (problem: string | null) => (validating && problem ? t(problem) : undefined);
  const nameTaken = !placeholder && isSkinNameTaken(skins, skin, skin.name);

  return (
    <div data-testid="skin-form" className="flex min-h-0 flex-col gap-2 overflow-y-auto scrollbar-thin">
      <Box testId="skin-pack-box">
        <InputField
          label={t("pack.skin.packName")}
          className="text-white"
          data-testid="skin-pack-name"
          value={packName}
          error={shown(packNameProblem(packName))}
          onChange={(event) => setSkinPackName(event.target.value)}
        />
        <InputField
          label={t("pack.skin.packVersion")}
          className="text-white"
          data-testid="skin-pack-version"
          inputMode="decimal"
          value={versionText}
          error={shown(packVersionProblem(versionText))}
          onChange={(event) => {
            setVersionText(event.target.value);
            setSkinPackVersion(event.target.value);
          }}
        />
      </Box>
      <Box testId="skin-box">
        <InputField
          label={t("pack.skin.characterName")}
          className="text-white"
          data-testid="skin-name-field"
          placeholder={t("pack.skin.characterNamePlaceholder")}
          value={skin.name}
          disabled={placeholder}
          error={shown(skinNameProblem(skin.name, nameTaken))}
          onChange={(event) => renameCurrentSkin(event.target.value)}
          onBlur={settleCurrentSkinName}
        />
        <Choice<SkinModel>
          testId="skin-model"
          label={t("pack.skin.characterModel")}
          value={skin.model}
          options={[
            ["default", t("pack.skin.steve")],
            ["slim", t("pack.skin.alex")],
          ]}
          onChange={setCurrentSkinModel}
        />
        <Choice<SkinPrice>
          testId="skin-price"
          label={t("pack.skin.characterPrice")}
          value={skin.price}
          options={[
            ["paid", t("pack.skin.paid")],
            ["free", t("pack.skin.free")],
          ]}
          onChange={(price) => void setCurrentSkinPrice(price)}
        />
        <Button variant="raspberry" size="sm" data-testid="skin-delete" className="!h-8" disabled={placeholder || deleting} onClick={onDelete}>
          <TrashIcon size={18} />
          {t("pack.skin.deleteSkin")}
        </Button>
      </Box>
      <Box testId="skin-view-box">{children}</Box>
    </div>
  );
}
