// Whether each editor step's content passes its checks, by the step's title key. Each step
// runs the check that packaging runs for the same content, so a step shown as passed is never
// refused by a run: the dynamic world step judges the dynamic world, and a mash-up's world step
// judges its map, a world or a dynamic world.
import type { Project } from "../../model/types";
import {
  checkAddonPack,
  checkArtFiles,
  checkMapFilesAndForms,
  checkSkinFilesAndForms,
  checkTexturePack,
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
  "project.world": (p) => checkMapFilesAndForms(p.worldPack ?? p.dynamicWorldPack).success,
  "project.dynamicWorld": (p) => checkMapFilesAndForms(p.dynamicWorldPack).success,
  "project.texturePack": (p) => checkTexturePack(p).success,
  "project.addOn": (p) => checkAddonPack(p.addonPack).success,
};

/** The package step has no check of its own and never passes. */
export function stepPasses(title: string, project: Project | null): boolean {
  const check = CHECKS[title];
  return !!project && !!check && check(project);
}
