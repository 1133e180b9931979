// Folder work behind the settings dialog's buttons. Desktop only: outside the app they do nothing.
import { toast } from "sonner";
import { PackType } from "../../../model/enums";
import { useAppStore } from "../../../store";
import { localProjectsFolder, projectFolder } from "../../../services/dataPaths";
import { isShellApp } from "../../../shell/core";
import { commands } from "../../../shell/commands";
import { exists, mkdir, readDir, remove } from "../../../shell/fs";
import { appLocalDataDir, join, sep } from "../../../shell/path";

const withTrailingSeparator = (path: string) => (path.endsWith(sep) ? path : path + sep);

async function openFolder(path: string, action: string): Promise<void> {
  try {
    await commands.openSomething(withTrailingSeparator(path));
  } catch (err) {
    useAppStore.getState().addError(`[settings] [${action}] → Couldn't open the folder | `, path, err);
  }
}

export async function openLogFolder(): Promise<void> {
  if (!isShellApp()) return;
  try {
    const folder = join(await appLocalDataDir(), "logs");
    if (!(await exists(folder))) await mkdir(folder, { recursive: true });
    await openFolder(folder, "openLogFolder");
  } catch (err) {
    useAppStore.getState().addError("[settings] [openLogFolder] → Couldn't prepare the log folder | ", err);
  }
}

export async function openProjectsFolder(): Promise<void> {
  if (!isShellApp()) return;
  await openFolder(await localProjectsFolder(), "openProjectsFolder");
}

/**
 * Removes every saved project folder. The current project's folder holds its working copy
 * and is still in use, so it stays.
 */
export async function deleteSavedProjects(): Promise<string[]> {
  if (!isShellApp()) return [];
  const removed: string[] = [];
  try {
    const folder = await localProjectsFolder();
    if (!(await exists(folder))) return removed;
    const current = useAppStore.getState().project?.uuid || null;
    for (const entry of await readDir(folder)) {
      if (entry.name === current) continue;
      await remove(join(folder, entry.name), { recursive: true });
      removed.push(entry.name);
    }
    toast.success(useAppStore.getState().t("settings.projectsDeleted"));
  } catch (err) {
    useAppStore.getState().addError("[settings] [deleteSavedProjects] → Couldn't delete the projects | ", err);
  }
  return removed;
}

/** Project reset: art files, session, then back to the home page. */
export async function resetProject(goHome: () => void): Promise<void> {
  const { t } = useAppStore.getState();
  toast.loading(t("settings.resettingProject"), { id: "resetting-project-loading" });
  try {
    await useAppStore.getState().resetArtFiles();
  } catch {
    // The session reset below drops the arts anyway.
  }
  useAppStore.getState().resetSession();
  toast.dismiss("resetting-project-loading");
  toast.success(t("settings.projectReset"), { id: "reset-project" });
  goHome();
}

/**
 * Project reset followed by a clean projects folder holding an empty working copy. The project
 * is read before the reset drops it: its id names the working copy made afresh.
 */
export async function clearProjectCache(goHome: () => void): Promise<void> {
  const { t } = useAppStore.getState();
  const project = useAppStore.getState().project;
  await resetProject(goHome);
  if (!isShellApp()) {
    toast.error(t("pack.errors.featureNotAvailable"));
    return;
  }
  if (!project || project.packType === PackType.NONE) {
    toast.error(t("settings.missingProject"));
    return;
  }
  toast.loading(t("settings.clearingProjectsCache"), { id: "cleared-app-cache-loading" });
  const folder = await localProjectsFolder();
  try {
    await remove(folder, { recursive: true });
  } catch (err) {
    console.warn(err instanceof Error ? err.message : String(err));
  }
  try {
    await useAppStore.getState().saveAllData();
    await mkdir(folder, { recursive: true });
    if (project.uuid) await mkdir(join(await projectFolder(project.uuid), "out"), { recursive: true });
  } catch (err) {
    useAppStore.getState().addError("[settings] [clearProjectCache] → Couldn't recreate the projects folder | ", err);
  }
  toast.dismiss("cleared-app-cache-loading");
  toast.success(t("settings.cacheCleared"), { id: "cleared-app-cache" });
}
