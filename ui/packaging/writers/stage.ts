// One stage of a map or add-on writer: the pack's archive is extracted first, then its icon,
// manifest and texts are written at once over the archive's copies.
import type { CheckResult } from "../../model/results";
import type { ProjectFiles } from "./projectFiles";
import { keepOnlySubmissionFolders, type Reporter } from "./report";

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

const RESOURCE_PACK_FAILED = "pack.errors.packaging.failedToSaveResourcePackFile";
const BEHAVIOR_PACK_FAILED = "pack.errors.packaging.failedToSaveBehaviorPackFile";

/**
 * Ends a map or add-on writer: awaits its resource and behavior pack stages (after any
 * `earlier` stage already awaited, with the catalog key of its failure), decides the result
 * and cleans the output root on success. Unforced, any lost file stops the run before an
 * archive is made; forced, only a failed behavior-pack stage does.
 */
export async function finishPackStages(
  report: Reporter,
  stages: { earlier?: Array<[StageOutcome, string]>; resource: Promise<StageOutcome>; behavior: Promise<StageOutcome> },
  files: ProjectFiles,
  force: boolean,
): Promise<CheckResult> {
  report.step("Saving the Resource Pack Files [START] ");
  const resource = await stages.resource;
  report.step("Saved Resource Pack Files");
  report.step("Saving the Behavior Pack Files [START] ");
  const behavior = await stages.behavior;
  if (behavior.stageFailed) report.raise();
  else report.step("Saved Behavior Pack Files");

  const outcomes: Array<[StageOutcome, string]> = [
    ...(stages.earlier ?? []),
    [resource, RESOURCE_PACK_FAILED],
    [behavior, BEHAVIOR_PACK_FAILED],
  ];
  let result: CheckResult = { success: true };
  if (!force) {
    const failed = outcomes.find(([outcome]) => !outcome.ok);
    if (failed) result = { success: false, message: failed[1] };
  } else if (behavior.stageFailed) {
    result = { success: false, message: BEHAVIOR_PACK_FAILED };
  }
  if (result.success) await keepOnlySubmissionFolders(files, report);
  return result;
}
