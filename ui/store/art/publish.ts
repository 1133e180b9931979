// Art actions overlap (a key art dropped while a screenshot batch converts): each publishes
// only the slots it changed, onto the project as it is when the action finishes, and only
// while that is still the project the action started on.
import type { ArtEntry, ProjectArts } from "../../model/types";
import { updateProject, type ProjectSetter } from "../updateProject";
import { SINGLE_ART_KEYS, type ArtPatch } from "./artTypes";

/** Applies `build(currentArts)` to the current project; false when the project has changed. */
export function publishArts(set: ProjectSetter, uuid: string, build: (arts: ProjectArts) => ArtPatch): boolean {
  return updateProject(set, uuid, (project) => ({ ...project, arts: { ...project.arts, ...build(project.arts) } }));
}

/** Replaces, wherever they still are, the entries named in `replacements` by their new form. */
export function replaceEntries(arts: ProjectArts, replacements: ReadonlyMap<ArtEntry, ArtEntry>): ArtPatch {
  const patch: ArtPatch = {};
  for (const key of SINGLE_ART_KEYS) {
    const entry = arts[key];
    const replacement = entry ? replacements.get(entry) : undefined;
    if (replacement) patch[key] = replacement;
  }
  for (const key of ["marketingArts", "storeArts"] as const) {
    const list = arts[key] ?? [];
    if (list.some((entry) => replacements.has(entry))) {
      patch[key] = list.map((entry) => replacements.get(entry) ?? entry);
    }
  }
  return patch;
}

/** Favourites first, each group in its own order. */
export function favouritesFirst(list: readonly ArtEntry[]): ArtEntry[] {
  return [...list.filter((entry) => entry.favorite), ...list.filter((entry) => !entry.favorite)];
}

/**
 * A copy of `entry` with an object URL of its own. Each holder of an entry releases its URL when
 * it lets the entry go (an art replaced, the default partner art deleted or re-uploaded); a URL
 * shared by two holders would blank the other's preview.
 */
export function withOwnUrl(entry: ArtEntry): ArtEntry {
  if (!entry.file || !entry.url_blob_path.startsWith("blob:")) return { ...entry };
  return { ...entry, url_blob_path: URL.createObjectURL(entry.file) };
}

export function revokeBlobUrl(url: string | undefined | null): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}
