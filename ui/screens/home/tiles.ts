// The pack-type tiles of the home page and the rules that decide which can be clicked.
import { PackType } from "../../model/enums";
import type { Project } from "../../model/types";

export interface TileDefinition {
  type: PackType;
  label: string;
  folder: string;
  /** Tailwind colour of the tile while active or part of the combination. */
  accent: string;
}

export const TILES: readonly TileDefinition[] = [
  { type: PackType.SKIN, label: "home.skinPack", folder: "skin_pack", accent: "bg-pack-skin" },
  { type: PackType.WORLD, label: "home.world", folder: "world_icon", accent: "bg-pack-world" },
  { type: PackType.DYNAMIC_WORLD, label: "home.dynamicWorlds", folder: "dynamic_world", accent: "bg-pack-dynamicWorld" },
  { type: PackType.TEXTURE_PACK, label: "home.texturePack", folder: "texture_pack", accent: "bg-pack-texture" },
  { type: PackType.MASHUP, label: "home.mashup", folder: "mashup", accent: "bg-pack-mashup" },
  { type: PackType.ADD_ON, label: "home.add_on", folder: "add_on", accent: "bg-pack-mashup" },
];

/** Which single types make up each combined type; the mash-up holds a world or a dynamic world. */
export const PACK_COMBINATIONS: ReadonlyArray<{ combined: PackType; components: readonly PackType[] }> = [
  { combined: PackType.WORLD_SKIN, components: [PackType.WORLD, PackType.SKIN] },
  { combined: PackType.DYNAMIC_WORLD_SKIN, components: [PackType.DYNAMIC_WORLD, PackType.SKIN] },
  { combined: PackType.TEXTURE_SKIN, components: [PackType.TEXTURE_PACK, PackType.SKIN] },
  { combined: PackType.MASHUP, components: [PackType.TEXTURE_PACK, PackType.SKIN, PackType.WORLD] },
  { combined: PackType.MASHUP, components: [PackType.TEXTURE_PACK, PackType.SKIN, PackType.DYNAMIC_WORLD] },
  { combined: PackType.WORLD_TEXTURE, components: [PackType.WORLD, PackType.TEXTURE_PACK] },
  { combined: PackType.DYNAMIC_WORLD_TEXTURE, components: [PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK] },
];

/** The tiles that may still be clicked, besides those already part of the project. */
export const COMBINABLE_TYPES: Readonly<Record<PackType, readonly PackType[]>> = {
  [PackType.SKIN]: [PackType.WORLD, PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.WORLD]: [PackType.SKIN, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.DYNAMIC_WORLD]: [PackType.SKIN, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.TEXTURE_PACK]: [PackType.SKIN, PackType.WORLD, PackType.DYNAMIC_WORLD, PackType.MASHUP],
  [PackType.WORLD_SKIN]: [PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.DYNAMIC_WORLD_SKIN]: [PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.TEXTURE_SKIN]: [PackType.WORLD, PackType.DYNAMIC_WORLD, PackType.MASHUP],
  [PackType.WORLD_TEXTURE]: [PackType.SKIN, PackType.WORLD, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.DYNAMIC_WORLD_TEXTURE]: [PackType.SKIN, PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.MASHUP]: [PackType.SKIN, PackType.WORLD, PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK, PackType.MASHUP],
  [PackType.ADD_ON]: [PackType.ADD_ON],
  [PackType.NONE]: [],
};

export type TileProject = Pick<Project, "packType" | "worldPack" | "dynamicWorldPack" | "texturePack" | "skinPack">;

export interface TileState {
  partOfCombination: boolean;
  active: boolean;
  combinable: boolean;
  enabled: boolean;
}

const MASHUP_PARTS: Partial<Record<PackType, keyof TileProject>> = {
  [PackType.WORLD]: "worldPack",
  [PackType.DYNAMIC_WORLD]: "dynamicWorldPack",
  [PackType.TEXTURE_PACK]: "texturePack",
  [PackType.SKIN]: "skinPack",
};

function isPartOfCombination(tile: PackType, project: TileProject | null): boolean {
  if (!project?.packType) return false;
  if (project.packType === PackType.MASHUP) {
    const member = MASHUP_PARTS[tile];
    return !!member && !!project[member];
  }
  return PACK_COMBINATIONS.some((row) => row.combined === project.packType && row.components.includes(tile));
}

function isCombinable(tile: PackType, project: TileProject | null, partOfCombination: boolean): boolean {
  const type = project?.packType;
  if (!type || type === tile || partOfCombination) return true;
  if (!COMBINABLE_TYPES[type]?.includes(tile)) return false;
  // A mash-up holds a world or a dynamic world, never both.
  if (type === PackType.MASHUP && tile === PackType.WORLD) return !project.dynamicWorldPack;
  if (type === PackType.MASHUP && tile === PackType.DYNAMIC_WORLD) return !project.worldPack;
  return true;
}

export function tileState(tile: PackType, project: TileProject | null): TileState {
  const partOfCombination = isPartOfCombination(tile, project);
  const active = !!project?.packType && (project.packType === tile || partOfCombination);
  const combinable = isCombinable(tile, project, partOfCombination);
  return { partOfCombination, active, combinable, enabled: combinable || partOfCombination };
}

/** The site path of one animation frame of a tile. */
export const frameUrl = (folder: string, frame: number) => `/gif/${folder}/${folder}_${String(frame).padStart(2, "0")}.png`;

export const FRAME_COUNT = 24;
export const LAST_FRAME = FRAME_COUNT - 1;
export const FRAME_MS = 63;
