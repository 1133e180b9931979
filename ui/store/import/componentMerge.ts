// Merging an imported project into the current one: which components are taken, which pack
// type the merge makes, and where imported paths land.
import { PackType, type ImportTarget } from "../../model/enums";
import type { AddonContainer, PackAnalysis, PackRecord, Project, WorldContainer } from "../../model/types";

export interface MergeLog {
  /** The UI logger's info. */
  info(message: string, ...rest: unknown[]): void;
  /** The store's addDebug. */
  debug(message: string, ...rest: unknown[]): void;
}

type TypeRule = Partial<Record<PackType, PackType>>;

const rule = (...pairs: Array<[PackType[], PackType]>): TypeRule =>
  Object.fromEntries(pairs.flatMap(([from, to]) => from.map((type) => [type, to])));

const {
  SKIN, WORLD, DYNAMIC_WORLD, TEXTURE_PACK, WORLD_SKIN, DYNAMIC_WORLD_SKIN, TEXTURE_SKIN, WORLD_TEXTURE,
  DYNAMIC_WORLD_TEXTURE, MASHUP,
} = PackType;

/** The resulting type by the current type; a current type not listed keeps its type. */
const RESULT_TYPES: Partial<Record<PackType, TypeRule>> = {
  [MASHUP]: rule([Object.values(PackType), MASHUP]),
  [TEXTURE_SKIN]: rule([[TEXTURE_PACK, SKIN, TEXTURE_SKIN], TEXTURE_SKIN], [[MASHUP, WORLD, WORLD_SKIN], MASHUP]),
  [WORLD_SKIN]: rule([[WORLD, SKIN, WORLD_SKIN], WORLD_SKIN], [[TEXTURE_PACK, TEXTURE_SKIN, MASHUP], MASHUP]),
  [WORLD]: rule(
    [[MASHUP, TEXTURE_SKIN], MASHUP],
    [[WORLD], WORLD],
    [[SKIN, WORLD_SKIN], WORLD_SKIN],
    [[TEXTURE_PACK], WORLD_TEXTURE],
  ),
  [DYNAMIC_WORLD_SKIN]: rule(
    [[DYNAMIC_WORLD, SKIN, DYNAMIC_WORLD_SKIN], DYNAMIC_WORLD_SKIN],
    [[TEXTURE_PACK, TEXTURE_SKIN, MASHUP], MASHUP],
  ),
  [DYNAMIC_WORLD]: rule(
    [[MASHUP, TEXTURE_SKIN], MASHUP],
    [[DYNAMIC_WORLD], DYNAMIC_WORLD],
    [[SKIN, DYNAMIC_WORLD_SKIN], DYNAMIC_WORLD_SKIN],
    [[TEXTURE_PACK], DYNAMIC_WORLD_TEXTURE],
  ),
  [SKIN]: rule(
    [[MASHUP], MASHUP],
    [[SKIN], SKIN],
    [[WORLD, WORLD_SKIN], WORLD_SKIN],
    [[DYNAMIC_WORLD, DYNAMIC_WORLD_SKIN], DYNAMIC_WORLD_SKIN],
    [[TEXTURE_PACK, TEXTURE_SKIN], TEXTURE_SKIN],
  ),
};

const NORMAL_TEXTURE_TYPES = rule(
  [[WORLD, WORLD_TEXTURE], WORLD_TEXTURE],
  [[DYNAMIC_WORLD, DYNAMIC_WORLD_TEXTURE], DYNAMIC_WORLD_TEXTURE],
  [[SKIN, TEXTURE_SKIN], TEXTURE_SKIN],
  [[MASHUP, WORLD_SKIN, DYNAMIC_WORLD_SKIN], MASHUP],
);

/** The components each imported type brings. */
function takeComponents(result: Project, imported: Project): void {
  switch (imported.packType) {
    case MASHUP:
      if (imported.worldPack) result.worldPack = imported.worldPack;
      if (imported.dynamicWorldPack) result.dynamicWorldPack = imported.dynamicWorldPack;
      result.texturePack = imported.texturePack;
      result.skinPack = imported.skinPack;
      break;
    case TEXTURE_SKIN:
      result.texturePack = imported.texturePack;
      result.skinPack = imported.skinPack;
      break;
    case WORLD_SKIN:
      result.worldPack = imported.worldPack;
      result.skinPack = imported.skinPack;
      break;
    case WORLD:
      result.worldPack = imported.worldPack;
      break;
    case DYNAMIC_WORLD_SKIN:
      result.dynamicWorldPack = imported.dynamicWorldPack;
      result.skinPack = imported.skinPack;
      break;
    case DYNAMIC_WORLD:
      result.dynamicWorldPack = imported.dynamicWorldPack;
      break;
    case SKIN:
      result.skinPack = imported.skinPack;
      break;
    default:
      break;
  }
}

/** An imported world keeps the current world's parts that it lacks. */
function completeImportedWorld(result: Project, imported: Project, current: Project, log: MergeLog): void {
  if (current.packType === TEXTURE_PACK) log.debug("|MIGRATE_PROJECTS| WORLD TEXTURE PACK 1");
  if (!imported.worldPack || !current.worldPack) return;
  const world: WorldContainer = { ...imported.worldPack };
  for (const part of ["world", "behaviorPack", "resourcePack"] as const) {
    if (!world[part] && current.worldPack[part]) world[part] = current.worldPack[part];
  }
  result.worldPack = world;
}

function mergeTexture(result: Project, imported: Project, current: Project, target: ImportTarget, log: MergeLog) {
  log.info("|MIGRATE_PROJECTS| TEXTURE PACK", imported.texturePack);
  switch (target) {
    case "NORMAL":
      result.texturePack = imported.texturePack;
      result.packType = NORMAL_TEXTURE_TYPES[current.packType] ?? result.packType;
      break;
    case "WORLD":
      if (current.worldPack && imported.worldPack) {
        result.worldPack = { ...current.worldPack, resourcePack: imported.worldPack.resourcePack };
      }
      break;
    case "DYNAMIC_WORLD":
      if (current.dynamicWorldPack && imported.dynamicWorldPack) {
        result.dynamicWorldPack = { ...current.dynamicWorldPack, resourcePack: imported.dynamicWorldPack.resourcePack };
      }
      break;
    case "ADDON":
      if (current.addonPack && imported.addonPack) {
        result.addonPack = { ...current.addonPack, resourcePack: imported.addonPack.resourcePack };
      }
      break;
    case "TEXTURE":
      if (current.texturePack && imported.texturePack) result.texturePack = imported.texturePack;
      break;
    default:
      break;
  }
  log.info(
    "|MIGRATE_PROJECTS| TEXTURE PACK 2",
    result.worldPack,
    result.dynamicWorldPack,
    result.texturePack,
    result.addonPack,
  );
}

/** A pack icon imported for a world lives in the world template's folder. */
export function iconPathForWorld(path: string, target: Project): string {
  if (!path || path.includes("world_template") || !(target.worldPack || target.dynamicWorldPack)) return path;
  return path.replace("Content/", "Content/world_template/");
}

/** A pack of an add-on placed inside a world: its path moves into the world template. */
export function moveIntoWorld(pack: PackRecord): PackRecord {
  const path = pack.filePath ?? "";
  if (path.includes("world_template")) return { ...pack, filePath: path.replace("world_template/", "") };
  if (path) return { ...pack, filePath: path.replace("Content/", "Content/world_template/") };
  return pack;
}

function mergeAddon(result: Project, imported: Project, current: Project, analysis: PackAnalysis, log: MergeLog) {
  log.debug("|MIGRATE_PROJECTS| New Project is an Addon Pack", imported.addonPack, analysis);
  const behavior = analysis.hasBehaviorPack ? imported.addonPack?.behaviorPack : undefined;
  const resource = analysis.hasResourcePack ? imported.addonPack?.resourcePack : undefined;
  if (current.packType === PackType.ADD_ON) {
    const addon: AddonContainer = { ...(current.addonPack ?? {}) };
    if (behavior) addon.behaviorPack = behavior;
    if (resource) addon.resourcePack = resource;
    result.addonPack = addon;
    return;
  }
  const key = current.worldPack ? "worldPack" : current.dynamicWorldPack ? "dynamicWorldPack" : null;
  if (!key) return;
  const world: WorldContainer = { ...current[key] };
  if (behavior) {
    world.behaviorPack = moveIntoWorld(behavior);
    log.debug("|MIGRATE_PROJECTS| Migrated Behavior Pack");
  }
  if (resource) {
    world.resourcePack = moveIntoWorld(resource);
    log.debug("|MIGRATE_PROJECTS| Migrated Resource Pack");
  }
  result[key] = world;
  result.addonPack = null;
}

/**
 * Takes the imported components into `result` (a copy of `current`) and sets its type.
 * `imported.packType` is already the type of its analysis.
 */
export function mergeImportedComponents(
  result: Project,
  imported: Project,
  current: Project,
  target: ImportTarget,
  analysis: PackAnalysis,
  log: MergeLog,
): void {
  if (imported.packType === TEXTURE_PACK) return mergeTexture(result, imported, current, target, log);
  if (imported.packType === PackType.ADD_ON) return mergeAddon(result, imported, current, analysis, log);
  takeComponents(result, imported);
  const resultType = RESULT_TYPES[imported.packType]?.[current.packType];
  if (resultType) result.packType = resultType;
  if (imported.packType === WORLD && (current.packType === WORLD || current.packType === TEXTURE_PACK)) {
    completeImportedWorld(result, imported, current, log);
  }
}
