// The project's display name and the identifier form that names archives and folders.
import { PackType } from "./enums";
import { getDefaultTextLanguage } from "./texts";
import type { ArtEntry, PackRecord, Project, SkinPackRecord, WorldContainer } from "./types";

type Named = PackRecord | SkinPackRecord;

function hasTexts(record: Named | null | undefined): record is Named {
  return !!record && Array.isArray(record.texts) && record.texts.length > 0;
}

const nameOf = (record: Named) => getDefaultTextLanguage(record).packName;

function worldName(container: WorldContainer | null): string | undefined {
  return container && hasTexts(container.world) ? nameOf(container.world) : undefined;
}

/** Prefix of an art file's name: the last path segment up to its first "_". */
function artPrefix(art: ArtEntry | null | undefined): string {
  const stem = art?.path ? art.path.slice(art.path.lastIndexOf("/") + 1) : "";
  const underscore = stem.indexOf("_");
  return underscore < 0 ? stem : stem.slice(0, underscore);
}

function artStem(art: ArtEntry | null | undefined): string {
  return art?.path ? art.path.slice(art.path.lastIndexOf("/") + 1) : "";
}

function addonName(project: Project): string | undefined {
  const addon = project.addonPack;
  if (hasTexts(addon?.behaviorPack)) return nameOf(addon.behaviorPack);
  if (hasTexts(addon?.resourcePack)) return nameOf(addon.resourcePack);
  const arts = project.arts;
  if (artStem(arts?.keyArt)) return artPrefix(arts.keyArt);
  if (artStem(arts?.partnerArt)) return artPrefix(arts.partnerArt);
  for (const art of [...(arts?.marketingArts ?? []), ...(arts?.storeArts ?? [])]) {
    const prefix = artPrefix(art);
    if (prefix) return prefix;
  }
  return undefined;
}

const WORLD_NAMED: ReadonlySet<string> = new Set([
  PackType.WORLD,
  PackType.MASHUP,
  PackType.WORLD_SKIN,
  PackType.WORLD_TEXTURE,
]);
const DYNAMIC_WORLD_NAMED: ReadonlySet<string> = new Set([
  PackType.DYNAMIC_WORLD,
  PackType.MASHUP,
  PackType.DYNAMIC_WORLD_SKIN,
  PackType.DYNAMIC_WORLD_TEXTURE,
]);

/** The name of the project as seen for `packType`; undefined when none can be found. */
export function getProjectName(
  project: Project | null | undefined,
  packType?: PackType,
): string | undefined {
  if (!project) return undefined;
  const importedFolder = project.packAnalysis?.resourcePack?.folderName;
  const folderName = typeof importedFolder === "string" && importedFolder !== "" ? importedFolder : undefined;

  if (packType === undefined) {
    if (hasTexts(project.skinPack)) return nameOf(project.skinPack);
    if (project.texturePack) return folderName ?? nameOf(project.texturePack);
    return worldName(project.worldPack) ?? worldName(project.dynamicWorldPack);
  }

  if (packType === PackType.ADD_ON) {
    const name = addonName(project);
    if (name !== undefined) return name;
  }
  if (packType === PackType.TEXTURE_PACK && project.texturePack) {
    return folderName ?? nameOf(project.texturePack);
  }
  if (packType === PackType.TEXTURE_SKIN && project.skinPack && project.texturePack) {
    return folderName ?? nameOf(project.skinPack);
  }
  if (WORLD_NAMED.has(packType)) {
    const name = worldName(project.worldPack);
    if (name !== undefined) return name;
  }
  if (DYNAMIC_WORLD_NAMED.has(packType)) {
    const name = worldName(project.dynamicWorldPack);
    if (name !== undefined) return name;
  }
  if (project.packType === PackType.SKIN && hasTexts(project.skinPack)) return nameOf(project.skinPack);
  return undefined;
}

const NOT_IDENTIFIER = /[^A-Za-z0-9_.-]/g;

/** The name in camel case with only ASCII letters, digits, "_", "-" and "." kept. */
export function getProjectNameFormatted(
  project: Project | null | undefined,
  packType?: PackType,
): string | undefined {
  const name = getProjectName(project, packType);
  if (name === undefined) return undefined;
  return name
    .trim()
    .split(/\s+/)
    .map((word, index) =>
      index === 0 ? word : word.charAt(0).toUpperCase() + word.slice(1).toLowerCase(),
    )
    .map((word) => word.replace(NOT_IDENTIFIER, ""))
    .join("");
}
