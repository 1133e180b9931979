// The art actions behind packaging's art step, for callers outside a packaging run: the files
// are written and moved by the packaging module, and what changed is published onto the
// project as it is when the work ends.
import type { CheckResult } from "../../model/results";
import { moveArtFiles, saveArtFiles } from "../../packaging/arts";
import { shellPackagingIO } from "../../packaging/io";
import { applyProjectPatch } from "../../packaging/projectPatch";
import type { AppState } from "../storeTypes";
import { updateProject, type ProjectSetter } from "../updateProject";

type Get = () => AppState;

export async function saveAllArts(get: Get, set: ProjectSetter): Promise<CheckResult> {
  const { project, addError, addWarn, t } = get();
  if (!project) {
    addError("[saveArts] [saveAllArts] → No project found to save arts");
    return { success: false, message: "pack.errors.noPack" };
  }
  const { result, patch } = await saveArtFiles(project, shellPackagingIO({ text: t }), { error: addError, warn: addWarn });
  updateProject(set, project.uuid, (current) => applyProjectPatch(current, patch));
  return result;
}

export async function renameArts(get: Get, set: ProjectSetter, name: string): Promise<CheckResult> {
  const { project, addError, addWarn, t } = get();
  if (!project) {
    addError("[rename] [renameArts] → No project found to rename arts");
    return { success: false, message: "pack.errors.noPack" };
  }
  const { result, patch } = await moveArtFiles(project, name, shellPackagingIO({ text: t }), { error: addError, warn: addWarn });
  updateProject(set, project.uuid, (current) => applyProjectPatch(current, patch));
  return result;
}
