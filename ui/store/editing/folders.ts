// Component folders of a project's working copy, and their removal, and the removal of a whole
// project folder. Pack paths come from imports, so a component folder is only removed when it
// lies strictly inside the output root.
import { PackType } from "../../model/enums";
import type { Project } from "../../model/types";
import { isShellApp } from "../../shell/core";
import { exists, remove } from "../../shell/fs";
import { deletablePath, projectOutRoot } from "../../packaging/artPaths";
import { projectFolder } from "../../services/dataPaths";
import { warn } from "../../services/logger";

export const SKIN_PACK_FOLDER = "Content/skin_pack";
export const WORLD_TEMPLATE_FOLDER = "Content/world_template";
export const RESOURCE_PACKS_FOLDER = "Content/resource_packs";

/** A component's folder relative to the output root. */
export function componentFolder(project: Project, component: PackType): string | null {
  switch (component) {
    case PackType.SKIN:
      return SKIN_PACK_FOLDER;
    case PackType.WORLD:
    case PackType.DYNAMIC_WORLD:
      return WORLD_TEMPLATE_FOLDER;
    case PackType.TEXTURE_PACK:
      return project.texturePack?.filePath || RESOURCE_PACKS_FOLDER;
    default:
      return null;
  }
}

/** Removes `relative` below the project's output root, recursively; failures are ignored. */
export async function removeOutFolder(uuid: string, relative: string | null): Promise<void> {
  if (!relative) return;
  const outRoot = await projectOutRoot(uuid);
  const folder = deletablePath(outRoot, relative);
  if (!folder) {
    void warn("[remove] [removeOutFolder] → Refusing to remove a folder outside the project's output folder | ", relative);
    return;
  }
  try {
    if (await exists(folder)) await remove(folder, { recursive: true });
  } catch (err) {
    void warn("[remove] [removeOutFolder] → Couldn't remove folder | ", folder, err);
  }
}


/**
 * Removes "Projects/<uuid>/" with everything in it, in the shell only. Answers the failure
 * rather than throwing: the callers drop the project whatever happens to its files, and each
 * reports a failure in its own way.
 */
export async function removeProjectFolder(uuid: string): Promise<Error | null> {
  if (!isShellApp() || !uuid) return null;
  try {
    const folder = await projectFolder(uuid);
    if (await exists(folder)) await remove(folder, { recursive: true });
    return null;
  } catch (err) {
    return err instanceof Error ? err : new Error(String(err));
  }
}
