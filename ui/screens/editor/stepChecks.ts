// Whether each editor step's content passes its checks, by the step's title key: the art check,
// and for the pack steps the checks a packaging run makes (STEP_CHECKS), so a step shown as
// passed is never refused by a run.
import type { Project } from "../../model/types";
import { checkArtFiles, STEP_CHECKS } from "../../packaging/validation";

const artPasses = (p: Project) =>
  checkArtFiles(
    p.packType,
    p.arts?.keyArt,
    p.arts?.partnerArt,
    p.arts?.marketingArts ?? [],
    p.arts?.storeArts ?? [],
    p.arts?.panorama,
    p.arts?.packIcon,
  ).success;

/** The package step has no check of its own and never passes. */
export function stepPasses(title: string, project: Project | null): boolean {
  if (!project) return false;
  if (title === "project.art") return artPasses(project);
  const check = STEP_CHECKS[title];
  return !!check && check(project).success;
}
