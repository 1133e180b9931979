// The update checks and the download-and-install flow with its progress toast.
import { toast } from "sonner";
import { isShellApp } from "../../shell/core";
import { process } from "../../shell/services";
import { checkForUpdate, downloadAndInstall, type DownloadEvent, type UpdateInfo } from "../../shell/updater";
import { useAppStore } from "../../store";
import { error, info } from "../../services/logger";

export const UPDATE_TOAST_ID = "update-download-toast";
const RELAUNCH_DELAY_MS = 2000;

/** Update checks can be switched off for a build; unset means on. */
export function updateChecksEnabled(setting: string | undefined = import.meta.env.VITE_CHECK_UPDATES): boolean {
  return setting === undefined || setting === "" || setting === "true";
}

let lastFound: UpdateInfo | null = null;

/** The update the last check found, or null. */
export const lastFoundUpdate = (): UpdateInfo | null => lastFound;

/** False when the found update must come through the system's package manager. */
export const canSelfInstall = (update: UpdateInfo | null): boolean => update?.selfInstall !== false;

async function check(): Promise<boolean> {
  lastFound = await checkForUpdate();
  return lastFound !== null;
}

/** Once per run, at start: errors only mean there is nothing to offer. */
export async function automaticUpdateCheck(): Promise<void> {
  const store = useAppStore.getState();
  if (!isShellApp() || store.checkNewVersion) return;
  try {
    store.setFoundNewVersion(await check());
  } finally {
    useAppStore.getState().setCheckNewVersion(true);
  }
}

/** Asked for by the user (menu, shortcut, settings, the Update button). */
export async function manualUpdateCheck(): Promise<void> {
  if (!isShellApp() || !updateChecksEnabled()) return;
  const store = useAppStore.getState();
  store.setFoundNewVersion(false);
  store.setFoundNewVersion(await check());
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err)).slice(0, 100);

/** Percentage of a download; 0 while the total is unknown. */
export function downloadPercent(downloaded: number, total: number): number {
  return total > 0 ? Math.round((downloaded / total) * 100) : 0;
}

export async function downloadUpdate(): Promise<void> {
  const t = useAppStore.getState().t;
  let update;
  try {
    update = await checkForUpdate();
    if (!update) return;
    if (!canSelfInstall(update)) {
      // Nothing to download: the package manager owns the program.
      toast.info(t("updates.updateThroughPackageManager"), { duration: 8000 });
      return;
    }
    void info(`[INFO] [download] [downloadVersion] → Update to ${update.version} available! Date: ${update.date ?? ""}`);
    toast.loading(t("updates.downloadingUpdate"), { id: UPDATE_TOAST_ID, description: "0%", duration: Infinity });
  } catch (err) {
    void error("[ERROR] [download] → Error al verificar o descargar actualizaciones", err);
    toast.error(t("updates.downloadError"), { description: errorText(err), duration: 5000 });
    return;
  }

  let total = 0;
  let downloaded = 0;
  const onEvent = (event: DownloadEvent) => {
    switch (event.event) {
      case "Started":
        total = event.data.contentLength ?? 0;
        void info(`[INFO] [download] → Iniciando descarga de ${total} bytes`);
        break;
      case "Progress": {
        downloaded += event.data.chunkLength;
        const percent = downloadPercent(downloaded, total);
        toast.loading(t("updates.downloadingUpdate"), { id: UPDATE_TOAST_ID, description: `${percent}%`, duration: Infinity });
        void info(`[INFO] [download] → Descargados ${downloaded} de ${total} bytes (${percent}%)`);
        break;
      }
      case "Finished":
        void info("[INFO] [download] → Descarga completada");
        toast.success(t("updates.downloadComplete"), { id: UPDATE_TOAST_ID, description: undefined, duration: 3000 });
        break;
    }
  };

  try {
    await downloadAndInstall(onEvent);
  } catch (err) {
    void error("[ERROR] [download] → Error al instalar la actualización", err);
    toast.error(t("updates.installError"), { id: UPDATE_TOAST_ID, description: errorText(err), duration: 5000 });
    return;
  }
  void info("[INFO] [download] → Actualización instalada correctamente");
  toast.success(t("updates.installComplete"), { duration: 3000 });
  setTimeout(() => {
    process.relaunch().catch((err) => void error("[download] [relaunch] → Couldn't relaunch the app", err));
  }, RELAUNCH_DELAY_MS);
}
