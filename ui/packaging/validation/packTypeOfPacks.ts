// The combined pack type that a set of present packs makes. The add-on is no input: an
// add-on project keeps its type by itself.
import { PackType } from "../../model/enums";

/** Rows tried in order, the first match wins; combinations not listed make no type. */
export function getProjectPropsByPacks(
  skinPack: unknown,
  worldPack: unknown,
  texturePack: unknown,
  dynamicWorldPack: unknown,
): { packType: PackType } {
  const s = skinPack != null;
  const w = worldPack != null;
  const t = texturePack != null;
  const d = dynamicWorldPack != null;
  const packType = ((): PackType => {
    if (!s && !w && !d && !t) return PackType.NONE;
    if (s && (w || d) && t) return PackType.MASHUP;
    if (s && !w && !d && t) return PackType.TEXTURE_SKIN;
    if (!s && w && !d && t) return PackType.WORLD_TEXTURE;
    if (!s && !w && d && t) return PackType.DYNAMIC_WORLD_TEXTURE;
    if (s && !w && d && !t) return PackType.DYNAMIC_WORLD_SKIN;
    if (s && w && !d && !t) return PackType.WORLD_SKIN;
    if (s && !w && !d && !t) return PackType.SKIN;
    if (!s && w && !d && !t) return PackType.WORLD;
    if (!s && !w && !d && t) return PackType.TEXTURE_PACK;
    if (!s && !w && d && !t) return PackType.DYNAMIC_WORLD;
    return PackType.NONE;
  })();
  return { packType };
}
