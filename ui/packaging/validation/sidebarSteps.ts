// The editor's steps of each pack type: title keys of the catalog and their routes.
import { PackType } from "../../model/enums";
import { AppRoutes } from "../../model/routes";

export interface SidebarSteps {
  title: string[];
  stepsPath: string[];
}

type Step = readonly [title: string, route: string];

const SKIN: Step = ["project.skinPack", AppRoutes.PROJECT.SKIN_PACK];
const WORLD: Step = ["project.world", AppRoutes.PROJECT.WORLD];
const DYNAMIC: Step = ["project.dynamicWorld", AppRoutes.PROJECT.DYNAMIC];
const TEXTURE: Step = ["project.texturePack", AppRoutes.PROJECT.TEXTURE_PACK];
const ADDON: Step = ["project.addOn", AppRoutes.PROJECT.ADDON];

const MIDDLE_STEPS: Partial<Record<PackType, readonly Step[]>> = {
  [PackType.SKIN]: [SKIN],
  [PackType.WORLD]: [WORLD],
  [PackType.DYNAMIC_WORLD]: [DYNAMIC],
  [PackType.DYNAMIC_WORLD_SKIN]: [SKIN, DYNAMIC],
  [PackType.TEXTURE_PACK]: [TEXTURE],
  [PackType.WORLD_SKIN]: [SKIN, WORLD],
  [PackType.TEXTURE_SKIN]: [SKIN, TEXTURE],
  [PackType.WORLD_TEXTURE]: [WORLD, TEXTURE],
  [PackType.DYNAMIC_WORLD_TEXTURE]: [DYNAMIC, TEXTURE],
  // A mash-up always shows the world step, also when its map is a dynamic world.
  [PackType.MASHUP]: [SKIN, WORLD, TEXTURE],
  [PackType.ADD_ON]: [ADDON],
};

export const HOME_STEPS: Readonly<SidebarSteps> = Object.freeze({
  title: Object.freeze(["packType"]) as string[],
  stepsPath: Object.freeze([AppRoutes.HOME]) as string[],
});

/** Home, art, the type's own steps, package; only the home step for no type. */
export function getSidebarSteps(packType: PackType | string | null | undefined): SidebarSteps {
  const middle = packType ? MIDDLE_STEPS[packType as PackType] : undefined;
  if (!middle) return { title: ["packType"], stepsPath: [AppRoutes.HOME] };
  const steps: Step[] = [
    ["packType", AppRoutes.HOME],
    ["project.art", AppRoutes.PROJECT.ART],
    ...middle,
    ["project.package", AppRoutes.PROJECT.PACKAGE],
  ];
  return { title: steps.map(([title]) => title), stepsPath: steps.map(([, route]) => route) };
}
