// What a packaging run changes in the project record, as data: manifest members it set
// (identifiers, versions, links, author metadata), where it wrote each skin, the texture pack's
// folder, and the art entries it wrote and moved. A run works on a snapshot and never changes
// it; the store applies the patch once at the end, onto the project as it is then. The user may
// have edited the project meanwhile, so nothing is replaced whole: a manifest member is set
// only where it still holds what the run saw, a skin or art entry is found where it now stands,
// and an edit made during the run wins over the run's change of the same member.
import { favouritesFirst, replaceEntries } from "../model/artSet";
import type { ArtEntry, PackManifest, PackRecord, Project, SkinEntry } from "../model/types";
import { isRecord } from "../model/records";

type MapSlot = "worldPack" | "dynamicWorldPack";
type MapMember = "world" | "resourcePack" | "behaviorPack";

/** Where a pack record sits in the project. */
export type PackSlot =
  | `${MapSlot}.${MapMember}`
  | "addonPack.resourcePack"
  | "addonPack.behaviorPack"
  | "skinPack"
  | "texturePack";

export interface ManifestChange {
  slot: PackSlot;
  /** The manifest as the run found it. */
  before: PackManifest;
  /** The manifest as the run wrote it. */
  after: PackManifest;
}

export interface SkinFileChange {
  /** The skin as the run saw it. */
  skin: SkinEntry;
  filePath: string;
}

export interface ArtChange {
  from: ArtEntry;
  to: ArtEntry;
}

export interface ProjectPatch {
  manifests: ManifestChange[];
  skinFiles: SkinFileChange[];
  /** The texture pack's folder as last written, so a renamed pack moves its folder next time. */
  texturePackFolder: string | null;
  arts: ArtChange[];
  /** The screenshots were written favourites first and keep that order. */
  favouritesFirst: boolean;
  /** The thumbnail drawn from the key art, when one was. */
  thumbnail: ArtEntry | null;
}

export const NO_CHANGES: ProjectPatch = Object.freeze({
  manifests: [],
  skinFiles: [],
  texturePackFolder: null,
  arts: [],
  favouritesFirst: false,
  thumbnail: null,
});

export const patchOf = (changes: Partial<ProjectPatch>): ProjectPatch => ({ ...NO_CHANGES, ...changes });

// ----- slots ----------------------------------------------------------------------------------

function splitSlot(slot: PackSlot): [keyof Project, string | null] {
  const [container, member] = slot.split(".");
  return [container as keyof Project, member ?? null];
}

/** The manifest at `slot`, or undefined when the project has no pack there. */
export function manifestAt(project: Project, slot: PackSlot): PackManifest | undefined {
  const [container, member] = splitSlot(slot);
  const holder = project[container] as Record<string, unknown> | null | undefined;
  const record = (member ? holder?.[member] : holder) as { manifest?: PackManifest } | null | undefined;
  return record?.manifest;
}

/** The project with the manifest at `slot` replaced; the same project when there is no pack. */
export function withManifestAt(project: Project, slot: PackSlot, manifest: PackManifest): Project {
  const [container, member] = splitSlot(slot);
  const holder = project[container] as Record<string, unknown> | null | undefined;
  if (!holder) return project;
  if (!member) return { ...project, [container]: { ...holder, manifest } };
  const record = holder[member] as Record<string, unknown> | null | undefined;
  if (!record) return project;
  return { ...project, [container]: { ...holder, [member]: { ...record, manifest } } };
}

/** The manifests of a world, dynamic world or add-on container that a fix replaced. */
export function containerChanges(
  container: MapSlot | "addonPack",
  before: Partial<Record<MapMember, PackRecord>>,
  after: Partial<Record<MapMember, PackRecord>>,
): ManifestChange[] {
  return (["world", "resourcePack", "behaviorPack"] as const).flatMap((member) => {
    const was = before[member]?.manifest;
    const now = after[member]?.manifest;
    return was && now && was !== now ? [{ slot: `${container}.${member}` as PackSlot, before: was, after: now }] : [];
  });
}

// ----- combining and applying -----------------------------------------------------------------

/** `first`, then `then`: later changes of the same manifest, skin or entry take over. */
export function combinePatches(first: ProjectPatch, then: ProjectPatch): ProjectPatch {
  const manifests = [...first.manifests];
  for (const change of then.manifests) {
    const at = manifests.findIndex((earlier) => earlier.slot === change.slot);
    if (at < 0) manifests.push(change);
    else manifests[at] = { slot: change.slot, before: manifests[at].before, after: change.after };
  }
  let thumbnail = first.thumbnail;
  const arts = [...first.arts];
  for (const change of then.arts) {
    // `then` saw the entries `first` made: a move of one of them continues that change.
    const at = arts.findIndex((earlier) => earlier.to === change.from);
    if (thumbnail && thumbnail === change.from) thumbnail = change.to;
    else if (at >= 0) arts[at] = { from: arts[at].from, to: change.to };
    else arts.push(change);
  }
  return {
    manifests,
    skinFiles: [...first.skinFiles, ...then.skinFiles],
    texturePackFolder: then.texturePackFolder ?? first.texturePackFolder,
    arts,
    favouritesFirst: first.favouritesFirst || then.favouritesFirst,
    thumbnail: then.thumbnail ?? thumbnail,
  };
}


/** Equal as JSON data; anything else (a File) only when it is the same object. */
export function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((item, i) => sameData(item, b[i]));
  if (isRecord(a) && isRecord(b) && Object.getPrototypeOf(a) === Object.prototype && Object.getPrototypeOf(b) === Object.prototype) {
    const keys = Object.keys(a).filter((key) => a[key] !== undefined);
    const others = Object.keys(b).filter((key) => b[key] !== undefined);
    return keys.length === others.length && keys.every((key) => sameData(a[key], b[key]));
  }
  return false;
}

const recordList = (value: unknown): value is Record<string, unknown>[] => Array.isArray(value) && value.every(isRecord);

/**
 * `current` with the run's change from `before` to `after`: members the run left alone keep
 * their current value, members nobody else touched take the run's, and members changed on
 * both sides keep the current (later) one. Objects, and lists of objects of one length (a
 * manifest's modules), are merged member by member; other lists (versions, dependencies) are
 * one value.
 */
export function mergeEdit(current: unknown, before: unknown, after: unknown): unknown {
  if (sameData(before, after)) return current;
  if (sameData(current, before)) return after;
  if (isRecord(current) && isRecord(before) && isRecord(after)) {
    const merged: Record<string, unknown> = { ...current };
    for (const key of new Set([...Object.keys(before), ...Object.keys(after)])) {
      const value = mergeEdit(current[key], before[key], after[key]);
      if (value === undefined) delete merged[key];
      else merged[key] = value;
    }
    return merged;
  }
  if (recordList(current) && recordList(before) && recordList(after)) {
    if (current.length === before.length && before.length === after.length) {
      return current.map((item, i) => mergeEdit(item, before[i], after[i]));
    }
  }
  return current;
}

/** The same skin in `list`: the very entry, or the one with its image (renamed meanwhile). */
function skinIndex(list: readonly SkinEntry[], skin: SkinEntry): number {
  const same = list.indexOf(skin);
  if (same >= 0 || !skin.url_blob_path) return same;
  return list.findIndex((entry) => entry.url_blob_path === skin.url_blob_path);
}

function applySkinFiles(project: Project, changes: readonly SkinFileChange[]): Project {
  const skinPack = project.skinPack;
  if (!skinPack || changes.length === 0) return project;
  const skinList = [...skinPack.skinList];
  for (const { skin, filePath } of changes) {
    const at = skinIndex(skinList, skin);
    if (at >= 0) skinList[at] = { ...skinList[at], file_path: filePath };
  }
  return { ...project, skinPack: { ...skinPack, skinList } };
}

function applyArts(project: Project, patch: ProjectPatch): Project {
  if (patch.arts.length === 0 && !patch.favouritesFirst && !patch.thumbnail) return project;
  let arts = project.arts;
  if (patch.favouritesFirst) arts = { ...arts, marketingArts: favouritesFirst(arts.marketingArts ?? []) };
  arts = { ...arts, ...replaceEntries(arts, new Map(patch.arts.map((change) => [change.from, change.to]))) };
  if (patch.thumbnail) arts = { ...arts, thumbnail: patch.thumbnail };
  return { ...project, arts };
}

/** `project` with the patch applied; the same object when the patch changes nothing. */
export function applyProjectPatch(project: Project, patch: ProjectPatch): Project {
  let next = project;
  for (const { slot, before, after } of patch.manifests) {
    const current = manifestAt(next, slot);
    if (!current) continue;
    const merged = mergeEdit(current, before, after) as PackManifest;
    if (merged !== current) next = withManifestAt(next, slot, merged);
  }
  next = applySkinFiles(next, patch.skinFiles);
  if (patch.texturePackFolder !== null && next.texturePack) {
    next = { ...next, texturePack: { ...next.texturePack, writtenFolderName: patch.texturePackFolder } };
  }
  return applyArts(next, patch);
}
