// One stage of a map or add-on writer: the pack's archive is extracted first, then its icon,
// manifest and texts are written at once over the archive's copies.
import type { Reporter } from "./report";

export interface StagePlan {
  archive: () => Promise<boolean>;
  steps: Array<() => Promise<boolean>>;
  afterSteps?: (outcomes: boolean[]) => void;
}

export interface StageOutcome {
  /** The archive could not be written or extracted, or a step threw. */
  stageFailed: boolean;
  /** Nothing failed at all, steps included. */
  ok: boolean;
}

/** A missing pack's stage succeeds at once. */
export async function runStage(report: Reporter, name: string, plan: StagePlan | undefined): Promise<StageOutcome> {
  if (!plan) return { stageFailed: false, ok: true };
  let archiveOk = false;
  try {
    archiveOk = await plan.archive();
  } catch (err) {
    report.error(`[packaging] [${report.fn}] → Unexpected error in the ${name} stage`, err);
    report.raise();
  }
  // A failed archive does not keep the steps from writing what they can.
  const settled = await Promise.allSettled(plan.steps.map((step) => step()));
  const outcomes = settled.map((entry) => entry.status === "fulfilled" && entry.value);
  const threw = settled.filter((entry): entry is PromiseRejectedResult => entry.status === "rejected");
  for (const failure of threw) report.error(`[packaging] [${report.fn}] → Unexpected error in the ${name} stage`, failure.reason);
  if (threw.length) report.raise();
  plan.afterSteps?.(outcomes);
  const stageFailed = !archiveOk || threw.length > 0;
  return { stageFailed, ok: !stageFailed && outcomes.every(Boolean) };
}
