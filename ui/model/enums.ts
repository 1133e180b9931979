// Enumerations and string sets of the project record. The string values are what
// project.json stores and what file and message names are built from.

export enum PackType {
  DYNAMIC_WORLD = "dynamic_world",
  WORLD = "world",
  SKIN = "skin",
  TEXTURE_PACK = "texture",
  WORLD_SKIN = "world_skin",
  DYNAMIC_WORLD_SKIN = "dynamic_world_skin",
  TEXTURE_SKIN = "texture_skin",
  WORLD_TEXTURE = "world_texture",
  DYNAMIC_WORLD_TEXTURE = "dynamic_world_texture",
  MASHUP = "mashup",
  ADD_ON = "add_on",
  NONE = "none",
}

/** How the project came to be. */
export enum CreationType {
  NEW = "new",
  IMPORT = "import",
  MIGRATION = "migration",
}

/** Where a pack record's content came from. */
export enum ImportType {
  FILE = "FILE",
  FOLDER = "FOLDER",
  UNKNOWN = "UNKNOWN",
}

/** How the configured authors enter each manifest's `metadata.authors` at packaging. */
export enum ProjectAuthorsSelectedType {
  OVERRIDE = "OVERRIDE",
  MERGE = "MERGE",
  KEEP = "KEEP",
}

export const IMPORT_TARGETS = ["NORMAL", "WORLD", "ADDON", "TEXTURE", "DYNAMIC_WORLD", "SKIN"] as const;
/** Which kind of import the user started. */
export type ImportTarget = (typeof IMPORT_TARGETS)[number];

export const TEXT_TARGETS = [
  "SKIN",
  "WORLD",
  "WORLD_BEHAVIOR_PACK",
  "WORLD_RESOURCE_PACK",
  "DYNAMIC_WORLD",
  "DYNAMIC_WORLD_BEHAVIOR_PACK",
  "DYNAMIC_WORLD_RESOURCE_PACK",
  "ADDON_BEHAVIOR_PACK",
  "ADDON_RESOURCE_PACK",
  "NONE",
] as const;
/** Which pack's texts a text-editing action addresses. */
export type TextTarget = (typeof TEXT_TARGETS)[number];

/** The kinds of pack panel that hold a behavior and a resource pack. */
export type PackPanelType = "ADDON" | "DYNAMIC_WORLD" | "WORLD";

export const modalTypeMapBehavior: Readonly<Record<PackPanelType, TextTarget>> = Object.freeze({
  ADDON: "ADDON_BEHAVIOR_PACK",
  DYNAMIC_WORLD: "DYNAMIC_WORLD_BEHAVIOR_PACK",
  WORLD: "WORLD_BEHAVIOR_PACK",
});

export const modalTypeMapResource: Readonly<Record<PackPanelType, TextTarget>> = Object.freeze({
  ADDON: "ADDON_RESOURCE_PACK",
  DYNAMIC_WORLD: "DYNAMIC_WORLD_RESOURCE_PACK",
  WORLD: "WORLD_RESOURCE_PACK",
});
