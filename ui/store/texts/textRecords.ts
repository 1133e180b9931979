// Finding and replacing the pack record that a text target names.
import type { TextTarget } from "../../model/enums";
import type { PackRecord, PackText, Project, SkinPackRecord, WorldContainer } from "../../model/types";

export type TextRecord = PackRecord | SkinPackRecord;
type ContainerKey = "worldPack" | "dynamicWorldPack" | "addonPack";
type MemberKey = "world" | "behaviorPack" | "resourcePack";

type Location = { skin: true } | { container: ContainerKey; member: MemberKey };

const LOCATIONS: Record<Exclude<TextTarget, "NONE">, Location> = {
  SKIN: { skin: true },
  WORLD: { container: "worldPack", member: "world" },
  WORLD_BEHAVIOR_PACK: { container: "worldPack", member: "behaviorPack" },
  WORLD_RESOURCE_PACK: { container: "worldPack", member: "resourcePack" },
  DYNAMIC_WORLD: { container: "dynamicWorldPack", member: "world" },
  DYNAMIC_WORLD_BEHAVIOR_PACK: { container: "dynamicWorldPack", member: "behaviorPack" },
  DYNAMIC_WORLD_RESOURCE_PACK: { container: "dynamicWorldPack", member: "resourcePack" },
  ADDON_BEHAVIOR_PACK: { container: "addonPack", member: "behaviorPack" },
  ADDON_RESOURCE_PACK: { container: "addonPack", member: "resourcePack" },
};

const locate = (target: TextTarget): Location | undefined =>
  target === "NONE" ? undefined : LOCATIONS[target as Exclude<TextTarget, "NONE">];

export function findTextRecord(project: Project | null, target: TextTarget): TextRecord | undefined {
  const location = locate(target);
  if (!project || !location) return undefined;
  if ("skin" in location) return project.skinPack ?? undefined;
  const container = project[location.container] as (WorldContainer & Record<string, PackRecord | undefined>) | null;
  if (!container) return undefined;
  return location.member === "world" && location.container === "addonPack" ? undefined : container[location.member];
}

/** A copy of the project in which the target's record is `record`. */
export function withTextRecord(project: Project, target: TextTarget, record: TextRecord): Project {
  const location = locate(target);
  if (!location) return project;
  if ("skin" in location) return { ...project, skinPack: record as SkinPackRecord };
  const container = project[location.container];
  return { ...project, [location.container]: { ...container, [location.member]: record as PackRecord } };
}

/** A copy of the record whose text at `index` is changed by `change`. */
export function withText<T extends TextRecord>(record: T, index: number, change: (text: PackText) => PackText): T {
  return { ...record, texts: record.texts.map((text, i) => (i === index ? change(text) : text)) };
}

export const hasTextList = (record: TextRecord | undefined): record is TextRecord => !!record && Array.isArray(record.texts);
