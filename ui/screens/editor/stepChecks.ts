// Whether each editor step's content passes its checks, by the step's title key.
import type { Project } from "../../model/types";
import {
  checkAddonPack,
  checkArtFiles,
  checkMapFilesAndForms,
  checkSkinFilesAndForms,
  checkTextureFilesAndForms,
} from "../../packaging/validation";

const CHECKS: Record<string, (project: Project) => boolean> = {
  "project.art": (p) =>
    checkArtFiles(
      p.packType,
      p.arts?.keyArt,
      p.arts?.partnerArt,
      p.arts?.marketingArts ?? [],
      p.arts?.storeArts ?? [],
      p.arts?.panorama,
      p.arts?.packIcon,
    ).success,
  "project.skinPack": (p) => checkSkinFilesAndForms(p.skinPack, p.packType).success,
  "project.world": (p) => checkMapFilesAndForms(p.worldPack).success,
  "project.texturePack": (p) => checkTextureFilesAndForms(p.texturePack).success,
  "project.addOn": (p) => checkAddonPack(p.addonPack).success,
};

/** Steps without a check of their own (dynamic world, package) never pass. */
export function stepPasses(title: string, project: Project | null): boolean {
  const check = CHECKS[title];
  return !!project && !!check && check(project);
}
