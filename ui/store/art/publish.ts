// Art actions overlap (a key art dropped while a screenshot batch converts): each publishes
// only the slots it changed, onto the project as it is when the action finishes, and only
// while that is still the project the action started on.
import type { ArtPatch } from "../../model/artSet";
import type { ArtEntry, ProjectArts } from "../../model/types";
import { updateProject, type ProjectSetter } from "../updateProject";

/** Applies `build(currentArts)` to the current project; false when the project has changed. */
export function publishArts(set: ProjectSetter, uuid: string, build: (arts: ProjectArts) => ArtPatch): boolean {
  return updateProject(set, uuid, (project) => ({ ...project, arts: { ...project.arts, ...build(project.arts) } }));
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
