// The one way an action publishes a change to the current project. Actions interleave at their
// waits (a folder removed, a file written, an image converted), so a project read before a
// wait may be out of date when the action resumes: publishing that copy would undo every edit
// made meanwhile. The change is therefore applied to the project as it is at publish time, and
// only while that is still the project the action started on; a project discarded or replaced
// meanwhile is left alone.
import type { Project } from "../model/types";
import type { AppState } from "./storeTypes";

export type ProjectSetter = (update: (state: AppState) => AppState | Partial<AppState>) => void;

/**
 * Publishes `change(current)`, where `current` is the store's project now, when its id is
 * `uuid`. `change` returns the next project, the same object for "nothing to change", or null
 * to drop the project. Answers whether the project was still the one named by `uuid`.
 */
export function updateProject(
  set: ProjectSetter,
  uuid: string,
  change: (current: Project) => Project | null,
): boolean {
  let applied = false;
  set((state) => {
    const current = state.project;
    if (!current || current.uuid !== uuid) return state;
    applied = true;
    const next = change(current);
    return next === current ? state : { project: next };
  });
  return applied;
}

/** `updateProject` on whatever project is current, for a change made with no wait before it. */
export function updateCurrentProject(
  set: ProjectSetter,
  get: () => AppState,
  change: (current: Project) => Project | null,
): void {
  const project = get().project;
  if (project) updateProject(set, project.uuid, change);
}
