// Art actions overlap (a key art dropped while a screenshot batch converts): each publishes
// only the slots it changed, onto the project as it is when the action finishes, and only
// while that is still the project the action started on.
import type { ArtEntry, Project, ProjectArts } from "../../model/types";
import type { AppState } from "../storeTypes";
import { SINGLE_ART_KEYS, type ArtPatch } from "./artTypes";

type SetState = (update: (state: AppState) => Partial<AppState>) => void;

/** Applies `build(currentArts)` to the current project; false when the project has changed. */
export function publishArts(set: SetState, uuid: string, build: (arts: ProjectArts) => ArtPatch): boolean {
  let published = false;
  set((state) => {
    const project = state.project;
    if (!project || project.uuid !== uuid) return {};
    published = true;
    const next: Project = { ...project, arts: { ...project.arts, ...build(project.arts) } };
    return { project: next };
  });
  return published;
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

export function revokeBlobUrl(url: string | undefined | null): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}
