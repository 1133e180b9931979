// The colour key of a pack type, which the screens turn into their accent colours.
import { PackType } from "../../model/enums";

const COLOR_KEYS: Partial<Record<PackType, string>> = {
  [PackType.SKIN]: "skin",
  [PackType.WORLD]: "world",
  [PackType.DYNAMIC_WORLD]: "dynamicWorld",
  [PackType.ADD_ON]: "addOn",
  [PackType.DYNAMIC_WORLD_SKIN]: "dynamicWorldSkin",
  [PackType.TEXTURE_PACK]: "texture",
  [PackType.WORLD_SKIN]: "worldSkin",
  [PackType.TEXTURE_SKIN]: "textureSkin",
  [PackType.MASHUP]: "mashup",
  [PackType.WORLD_TEXTURE]: "texture",
  [PackType.DYNAMIC_WORLD_TEXTURE]: "texture",
};

/** "skin" without a type or for a type without a colour of its own. */
export function colorKeyOf(packType: PackType | null | undefined): string {
  return (packType && COLOR_KEYS[packType]) || "skin";
}
