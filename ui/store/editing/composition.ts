// Building a new project from the templates, and the pack components a home-screen request
// toggles.
import { CreationType, PackType } from "../../model/enums";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_DYNAMIC_WORLD_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  emptyArts,
  emptyPaths,
  fromTemplate,
} from "../../model/templates";
import type { AddonContainer, ArtEntry, PackRecord, Project, SkinPackRecord, WorldContainer } from "../../model/types";

export type ComponentKey = "skinPack" | "worldPack" | "dynamicWorldPack" | "texturePack";

/** The requests that toggle one component, and the record each one holds. */
export const TOGGLED_COMPONENTS: Partial<Record<PackType, ComponentKey>> = {
  [PackType.SKIN]: "skinPack",
  [PackType.WORLD]: "worldPack",
  [PackType.DYNAMIC_WORLD]: "dynamicWorldPack",
  [PackType.TEXTURE_PACK]: "texturePack",
};

export const freshSkinPack = () => fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
export const freshWorld = () => fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
export const freshDynamicWorld = () => fromTemplate<WorldContainer>(DEFAULT_DYNAMIC_WORLD_PACK);
export const freshTexturePack = () => fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
export const freshAddon = () => fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);

export function freshComponent(key: ComponentKey): SkinPackRecord | WorldContainer | PackRecord {
  switch (key) {
    case "skinPack":
      return freshSkinPack();
    case "worldPack":
      return freshWorld();
    case "dynamicWorldPack":
      return freshDynamicWorld();
    case "texturePack":
      return freshTexturePack();
  }
}

/** A new project of `packType` made from fresh template copies. */
export function newProject(packType: PackType, defaultPartnerArt: ArtEntry | null): Project {
  const now = Date.now();
  const has = (...types: PackType[]) => types.includes(packType);
  return {
    uuid: crypto.randomUUID(),
    packType,
    addonPack: has(PackType.ADD_ON) ? freshAddon() : null,
    dateCreated: now,
    dateUpdated: now,
    worldPack: has(PackType.WORLD, PackType.MASHUP) ? freshWorld() : null,
    dynamicWorldPack: has(PackType.DYNAMIC_WORLD, PackType.DYNAMIC_WORLD_SKIN) ? freshDynamicWorld() : null,
    skinPack: has(PackType.SKIN, PackType.DYNAMIC_WORLD_SKIN, PackType.MASHUP) ? freshSkinPack() : null,
    texturePack: has(PackType.TEXTURE_PACK, PackType.MASHUP) ? freshTexturePack() : null,
    // The project gets its own entry: packaging changes its path, never the settings' one.
    arts: emptyArts(defaultPartnerArt ? { ...defaultPartnerArt } : null),
    paths: emptyPaths(),
    packAnalysis: null,
    initialAnalyzeResult: null,
    creationType: CreationType.NEW,
  };
}
