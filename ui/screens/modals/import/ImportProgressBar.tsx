// The running import's progress: the step the host reports, a bar with the share done, and
// the bytes done of the total. Until the first report arrives (or when a report has no total)
// the bar sweeps instead, so a long import never looks frozen.
//
// The bar reads the reports itself: they come several times a second, and only the bar
// redraws for them, not the dialog around it.
import { useAppStore } from "../../../store";
import { Spinner } from "./importIcons";
import { formatByteAmounts, formatPercent, progressView } from "./progressText";
import { ProgressTrack } from "../../components/ProgressTrack";

export function ImportProgressBar() {
  const progress = useAppStore((s) => s.importProgress);
  const t = useAppStore((s) => s.t);
  const language = useAppStore((s) => s.language);
  const { stepKey, fraction } = progressView(progress);
  const step = t(stepKey);
  const amounts = progress && fraction !== null ? formatByteAmounts(progress.done, progress.total, language) : null;

  return (
    <div data-testid="import-progress" className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-4 text-sm">
        <span className="flex min-w-0 items-center gap-2 font-bold">
          <Spinner size={16} className="shrink-0 text-raspberry" />
          <span data-testid="import-progress-step" className="truncate" title={progress?.target}>
            {step}
          </span>
        </span>
        {amounts && fraction !== null && (
          <span className="flex shrink-0 items-baseline gap-3 tabular-nums text-white/80">
            <span data-testid="import-progress-bytes">{t("pack.import.progress.amount", amounts)}</span>
            <span data-testid="import-progress-percent" className="min-w-[3.5ch] text-right font-bold text-white">
              {formatPercent(fraction, language)}
            </span>
          </span>
        )}
      </div>
      <ProgressTrack label={step} fraction={fraction} className="h-4 border-[3px]" />
    </div>
  );
}
