// The running import's progress: the step the host reports, a bar with the share done, and
// the bytes done of the total. Until the first report arrives (or when a report has no total)
// the bar sweeps instead, so a long import never looks frozen.
import { motion } from "framer-motion";
import type { ArchiveProgress } from "../../../shell/commands";
import { useAppStore } from "../../../store";
import { Spinner } from "./importIcons";
import { formatByteAmounts, formatPercent, progressView } from "./progressText";

export function ImportProgressBar({ progress }: { progress: ArchiveProgress | null }) {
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
      <div
        role="progressbar"
        aria-label={step}
        aria-valuemin={fraction === null ? undefined : 0}
        aria-valuemax={fraction === null ? undefined : 100}
        aria-valuenow={fraction === null ? undefined : Math.floor(fraction * 100)}
        data-indeterminate={fraction === null || undefined}
        className="relative h-4 overflow-hidden rounded-full border-[3px] border-nearly-black bg-nearly-black/50"
      >
        {fraction === null ? (
          <motion.div
            className="absolute inset-y-0 left-0 w-1/3 rounded-full bg-raspberry/80"
            initial={{ x: "-100%" }}
            animate={{ x: "300%" }}
            transition={{ duration: 1.4, ease: "easeInOut", repeat: Infinity }}
          />
        ) : (
          <div
            className="h-full rounded-full bg-raspberry transition-[width] duration-300 ease-out"
            style={{ width: `${fraction * 100}%` }}
          />
        )}
      </div>
    </div>
  );
}
