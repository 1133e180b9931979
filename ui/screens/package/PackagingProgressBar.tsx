// The running run's bar: the step it is at, the share of the whole run done, and the bytes the
// host reported for the step (an extraction inside a pack writer, or the archive). Before the
// first step is known the bar sweeps instead.
import type { WriterKind } from "../../packaging/sequences";
import { useAppStore } from "../../store";
import type { PackagingProgress } from "../../store/packagingProgress";
import type { TextValues } from "../../text";
import { formatByteAmounts, formatPercent } from "../modals/import/progressText";
import { ProgressTrack } from "../components/ProgressTrack";

/** The step title of each pack writer's pack. */
const KIND_TITLES: Readonly<Record<WriterKind, string>> = {
  Skin: "project.skinPack",
  World: "project.world",
  "Dynamic World": "project.dynamicWorld",
  Texture: "project.texturePack",
  Addon: "project.addOn",
};

export function stepText(progress: PackagingProgress, t: (key: string, values?: TextValues) => string): string {
  const { step } = progress;
  switch (step.stage) {
    case "checks":
      return t("pack.progress.checks");
    case "content":
      return t("pack.progress.content", { pack: t(KIND_TITLES[step.kind]), index: step.index + 1, count: step.count });
    case "arts":
      return t("pack.progress.arts");
    case "archive":
      return t("pack.progress.archive");
  }
}

export function PackagingProgressBar({ progress }: { progress: PackagingProgress | null }) {
  const t = useAppStore((s) => s.t);
  const language = useAppStore((s) => s.language);
  const label = progress ? stepText(progress, t) : t("pack.progress.checks");
  const fraction = progress?.fraction ?? null;
  const amounts = progress?.bytes ? formatByteAmounts(progress.bytes.done, progress.bytes.total, language) : null;

  return (
    <div data-testid="package-progress" className="flex w-full max-w-2xl flex-col gap-2">
      <div className="flex items-baseline justify-between gap-4 text-sm text-white">
        <span data-testid="package-progress-step" className="truncate font-bold">
          {label}
        </span>
        <span className="flex shrink-0 items-baseline gap-3 tabular-nums text-white/80">
          {amounts && <span data-testid="package-progress-bytes">{t("pack.progress.amount", amounts)}</span>}
          {fraction !== null && (
            <span data-testid="package-progress-percent" className="min-w-[3.5ch] text-right font-bold text-white">
              {formatPercent(fraction, language)}
            </span>
          )}
        </span>
      </div>
      <ProgressTrack label={label} fraction={fraction} className="h-5 border-4 shadow-block" />
    </div>
  );
}
