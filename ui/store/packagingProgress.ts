// How far a packaging run has got, as one share of the whole for the package screen's bar.
// A run has four parts with fixed shares: the checks, the pack writers (the type's writers
// share their part equally), the art files and the zip. Inside a writer the host's extraction
// reports, and inside the zip the host's archive writer reports, move the bar by the bytes
// done of their total. The share never goes down within a run: a writer that extracts several
// archives reports each from zero, and the bar then waits until the next one passes it.
import type { RunStage } from "../packaging/run";
import type { ArchiveProgress } from "../shell/commands";

/** The host's "archive-progress" event. */
export type HostProgress = ArchiveProgress;

/** The host operation whose reports belong to each part of a run. */
export const PACKAGE_OPERATION: ArchiveProgress["operation"] = "package";
const EXTRACT_OPERATION: ArchiveProgress["operation"] = "extract";

export type PackagingStep = { stage: "checks" } | RunStage;

export interface PackagingProgress {
  step: PackagingStep;
  /** The host's last report within this step; null until one arrives. */
  bytes: { done: number; total: number } | null;
  /** Share of the whole run done, 0 to 1. */
  fraction: number;
}

const SHARES = { checks: 0.05, content: 0.45, arts: 0.1, archive: 0.4 } as const;

/** Where a step starts and ends on the bar. */
export function spanOf(step: PackagingStep): [number, number] {
  const contentStart = SHARES.checks;
  const artsStart = contentStart + SHARES.content;
  const archiveStart = artsStart + SHARES.arts;
  switch (step.stage) {
    case "checks":
      return [0, contentStart];
    case "content": {
      const width = SHARES.content / Math.max(1, step.count);
      const start = contentStart + width * Math.min(step.index, step.count - 1);
      return [start, start + width];
    }
    case "arts":
      return [artsStart, archiveStart];
    case "archive":
      return [archiveStart, 1];
  }
}

export const startProgress = (): PackagingProgress => ({ step: { stage: "checks" }, bytes: null, fraction: 0 });

export function enterStep(progress: PackagingProgress, step: RunStage): PackagingProgress {
  return { step, bytes: null, fraction: Math.max(progress.fraction, spanOf(step)[0]) };
}

/** Whether a host report belongs to the step: extraction inside a writer, the archive itself while zipping. */
function belongs(step: PackagingStep, report: HostProgress): boolean {
  if (step.stage === "content") return report.operation === EXTRACT_OPERATION;
  if (step.stage === "archive") return report.operation === PACKAGE_OPERATION && report.target === step.archivePath;
  return false;
}

export function takeReport(progress: PackagingProgress, report: HostProgress): PackagingProgress {
  if (!belongs(progress.step, report)) return progress;
  if (!(report.total > 0) || !Number.isFinite(report.done)) return progress;
  const within = Math.min(1, Math.max(0, report.done / report.total));
  const [start, end] = spanOf(progress.step);
  return {
    ...progress,
    bytes: { done: report.done, total: report.total },
    fraction: Math.max(progress.fraction, start + (end - start) * within),
  };
}
