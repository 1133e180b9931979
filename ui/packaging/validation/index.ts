// Project checks: pure judgements over the project record, each naming the first rule that
// failed, plus the editor's steps and the pack type that a set of packs makes.
export { checkArtFiles } from "./artChecks";
export { checkSkinFilesAndForms } from "./skinChecks";
export { checkMapFilesAndForms, checkPackRecord, type PackLabel } from "./mapChecks";
export { checkTextureFilesAndForms, checkTexturePack } from "./textureChecks";
export { checkAddonPack } from "./addonChecks";
export { getValidationPlan, runValidationPlan, STEP_CHECKS, UNKNOWN_PACK_TYPE, type PackCheck, type ValidationPlan } from "./plan";
export { getProjectPropsByPacks } from "./packTypeOfPacks";
export { getSidebarSteps, HOME_STEPS, type SidebarSteps } from "./sidebarSteps";
export { getWidth } from "./layout";
export type { CheckResult } from "../../model/results";
