// Which pack checks each pack type runs before packaging, and in what order. The art check
// comes first and is run by the caller for every type.
import { PackType } from "../../model/enums";
import type { CheckResult } from "../../model/results";
import type { Project } from "../../model/types";
import { checkAddonPack } from "./addonChecks";
import { checkMapFilesAndForms } from "./mapChecks";
import { checkSkinFilesAndForms } from "./skinChecks";
import { checkTexturePack } from "./textureChecks";

export type PackCheck = (project: Project) => CheckResult;

export interface ValidationPlan {
  /** Written to the log before the checks run; null when the type logs nothing. */
  logLine: string | null;
  checks: PackCheck[];
}

export const UNKNOWN_PACK_TYPE = "[checkFiles] [handlePackaging] → Unknown Pack Type";

const skins = (packType: PackType): PackCheck => (project) => checkSkinFilesAndForms(project.skinPack, packType);
const world: PackCheck = (project) => checkMapFilesAndForms(project.worldPack);
const dynamicWorld: PackCheck = (project) => checkMapFilesAndForms(project.dynamicWorldPack);
const texture: PackCheck = checkTexturePack;
const addon: PackCheck = (project) => checkAddonPack(project.addonPack);
/** A mash-up's map is its world, or its dynamic world when it has no world. */
const mashupMap: PackCheck = (project) => checkMapFilesAndForms(project.worldPack ?? project.dynamicWorldPack);

/**
 * The check of each editor step's content, by the step's title key: what a run checks for the
 * same content, so a step drawn as passed is never the one a run refuses. A mash-up's world
 * step holds a world or a dynamic world; steps without an entry (package) never pass.
 */
export const STEP_CHECKS: Readonly<Record<string, PackCheck>> = {
  "project.skinPack": (project) => checkSkinFilesAndForms(project.skinPack, project.packType),
  "project.world": mashupMap,
  "project.dynamicWorld": dynamicWorld,
  "project.texturePack": texture,
  "project.addOn": addon,
};

const line = (what: string) => `[INFO] [check] [handlePackaging] → Checking ${what} Files`;

/**
 * Every combined type that holds skins checks them, the world + skin types included, so an
 * invalid skin pack is never packaged unforced.
 */
const PLANS: Partial<Record<PackType, ValidationPlan>> = {
  [PackType.SKIN]: { logLine: null, checks: [skins(PackType.SKIN)] },
  [PackType.WORLD]: { logLine: line("World"), checks: [world] },
  [PackType.DYNAMIC_WORLD]: { logLine: line("Dynamic World"), checks: [dynamicWorld] },
  [PackType.WORLD_SKIN]: { logLine: line("World Skin"), checks: [skins(PackType.WORLD_SKIN), world] },
  [PackType.DYNAMIC_WORLD_SKIN]: {
    logLine: line("Dynamic World Skin"),
    checks: [skins(PackType.DYNAMIC_WORLD_SKIN), dynamicWorld],
  },
  [PackType.TEXTURE_PACK]: { logLine: line("Texture Pack"), checks: [texture] },
  [PackType.ADD_ON]: { logLine: line("Addon Pack"), checks: [addon] },
  [PackType.TEXTURE_SKIN]: { logLine: line("Texture Skin"), checks: [skins(PackType.TEXTURE_SKIN), texture] },
  [PackType.WORLD_TEXTURE]: { logLine: line("World Texture"), checks: [world, texture] },
  [PackType.DYNAMIC_WORLD_TEXTURE]: { logLine: line("Dynamic World Texture"), checks: [dynamicWorld, texture] },
  [PackType.MASHUP]: { logLine: line("Mashup"), checks: [skins(PackType.MASHUP), mashupMap, texture] },
};

/** The plan of a pack type; null for a type that cannot be packaged ("none" or unknown). */
export function getValidationPlan(packType: PackType | string): ValidationPlan | null {
  return PLANS[packType as PackType] ?? null;
}

/** The first failing check of the plan, or success; an unknown type fails with its own text. */
export function runValidationPlan(project: Project, plan = getValidationPlan(project.packType)): CheckResult {
  if (!plan) return { success: false, message: UNKNOWN_PACK_TYPE };
  for (const check of plan.checks) {
    const result = check(project);
    if (!result.success) return result;
  }
  return { success: true };
}
