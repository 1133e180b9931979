// Deriving a pack type from an import analysis.
import { PackType } from "./enums";
import type { PackAnalysis } from "./types";

/**
 * The first matching rule decides. World + texture combinations never come out of an
 * analysis: they only arise by combining packs in an existing project.
 */
export function getPackTypeFromAnalysis(analysis: PackAnalysis | null | undefined): PackType {
  if (!analysis) return PackType.NONE;
  const { isAddonPack, isSkinPack, isTexturePack, isWorldPack, isDynamicWorldPack } = analysis;
  if (isAddonPack) return PackType.ADD_ON;
  if (isSkinPack && isTexturePack && isWorldPack) return PackType.MASHUP;
  if (isSkinPack && isTexturePack) return PackType.TEXTURE_SKIN;
  if (isDynamicWorldPack && isSkinPack) return PackType.DYNAMIC_WORLD_SKIN;
  if (isDynamicWorldPack) return PackType.DYNAMIC_WORLD;
  if (isSkinPack && isWorldPack) return PackType.WORLD_SKIN;
  if (isSkinPack) return PackType.SKIN;
  if (isTexturePack) return PackType.TEXTURE_PACK;
  if (isWorldPack) return PackType.WORLD;
  return PackType.NONE;
}

const DYNAMIC_TYPES: ReadonlySet<PackType> = new Set([
  PackType.DYNAMIC_WORLD,
  PackType.DYNAMIC_WORLD_SKIN,
  PackType.DYNAMIC_WORLD_TEXTURE,
]);

/**
 * Types whose archive leaves out the world's "db" folder. A mash-up is never dynamic here,
 * even when it holds a dynamic world.
 */
export function isDynamicPack(packType: PackType | string): boolean {
  return DYNAMIC_TYPES.has(packType as PackType);
}
