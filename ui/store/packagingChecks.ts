// Every check that the project fails now, each with the editor step where it is fixed. A
// packaging run stops at the first failure; this list lets the creator fix them all before
// the next run. The art check belongs to the art step; the pack checks of a type's validation
// plan run in the order of the type's own editor steps (between the art step and the package
// step), one check per step, which is how each is matched with its step.
import type { CheckResult } from "../model/results";
import type { Project } from "../model/types";
import { checkArtFiles, getSidebarSteps, getValidationPlan } from "../packaging/validation";

export interface EditorStep {
  /** The step's title key. */
  title: string;
  route: string;
}

export interface FailingCheck {
  result: CheckResult;
  /** Where the creator fixes it; null when no step of the type matches the check. */
  step: EditorStep | null;
}

export function failingChecks(project: Project | null): FailingCheck[] {
  if (!project) return [];
  const plan = getValidationPlan(project.packType);
  if (!plan) return [];
  const { title, stepsPath } = getSidebarSteps(project.packType);
  const stepAt = (index: number): EditorStep | null =>
    index >= 0 && index < title.length ? { title: title[index], route: stepsPath[index] } : null;
  const { arts } = project;
  const failures: FailingCheck[] = [];
  const art = checkArtFiles(
    project.packType,
    arts?.keyArt,
    arts?.partnerArt,
    arts?.marketingArts ?? [],
    arts?.storeArts ?? [],
    arts?.panorama,
    arts?.packIcon,
  );
  if (!art.success) failures.push({ result: art, step: stepAt(title.indexOf("project.art")) });
  // Home and art come first, the package step last; the type's own steps lie between.
  const packSteps = title.length - 3;
  plan.checks.forEach((check, index) => {
    const result = check(project);
    if (result.success) return;
    failures.push({ result, step: plan.checks.length === packSteps ? stepAt(2 + index) : null });
  });
  return failures;
}
