// The project authors and how they meet the authors already in imported manifests.
import { motion } from "framer-motion";
import { ProjectAuthorsSelectedType } from "../../../model/enums";
import { useAppStore } from "../../../store";
import { cn } from "../../components/cn";
import { TagsInput } from "../TagsInput";

const MODES = [
  { type: ProjectAuthorsSelectedType.OVERRIDE, label: "settings.override", info: "settings.overrideAuthorInfo" },
  { type: ProjectAuthorsSelectedType.MERGE, label: "settings.merge", info: "settings.mergeAuthorInfo" },
  { type: ProjectAuthorsSelectedType.KEEP, label: "settings.keep", info: "settings.keepAuthorInfo" },
] as const;

export function AuthorsSetting() {
  const t = useAppStore((s) => s.t);
  const authors = useAppStore((s) => s.projectMetadataAuthors);
  const selected = useAppStore((s) => s.projectMetadataAuthorsSelectedType);
  const current = MODES.find((mode) => mode.type === selected) ?? MODES[0];

  return (
    <div className="flex flex-col gap-3">
      <h3 className="text-lg">{t("settings.projectAuthors")}</h3>
      <TagsInput value={authors} onChange={(list) => useAppStore.getState().changeProjectAuthors(list)} testId="authors-input" />
      <div role="radiogroup" className="flex w-fit rounded-md border-4 border-nearly-black bg-nearly-black/40 p-1">
        {MODES.map((mode) => (
          <button
            key={mode.type}
            type="button"
            role="radio"
            aria-checked={mode.type === selected}
            data-testid={`authors-mode-${mode.type}`}
            onClick={() => useAppStore.getState().setProjectAuthorsSelectedType(mode.type)}
            className={cn("relative rounded px-4 py-1 text-sm font-bold uppercase", mode.type === selected ? "text-white" : "text-white/60 hover:text-white")}
          >
            {mode.type === selected && (
              <motion.span
                layoutId="authors-mode-highlight"
                transition={{ type: "spring", stiffness: 300, damping: 30 }}
                className="absolute inset-0 rounded bg-raspberry"
              />
            )}
            <span className="relative">{t(mode.label)}</span>
          </button>
        ))}
      </div>
      <p data-testid="authors-mode-info" className="text-sm text-white/80">
        {t(current.info)}
      </p>
    </div>
  );
}
