// The self-update service of the host. Without a configured update server the check answers
// null; any refusal of the check also means "no update".
import { invoke, listen } from "./core";

export interface UpdateInfo {
  version: string;
  date?: string | null;
  body?: string | null;
  /** False when the program cannot replace itself (a package manager's or read-only install). */
  selfInstall?: boolean;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export const PROGRESS_EVENT = "updater://progress";

export async function checkForUpdate(): Promise<UpdateInfo | null> {
  try {
    const update = await invoke<UpdateInfo | null>("plugin:updater|check");
    return update && typeof update.version === "string" ? update : null;
  } catch {
    return null;
  }
}

/** Downloads and installs the update the last check found, reporting progress as it goes. */
export async function downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
  const unlisten = await listen<DownloadEvent>(PROGRESS_EVENT, (e) => onEvent(e.payload));
  try {
    await invoke<null>("plugin:updater|download_and_install");
  } finally {
    unlisten();
  }
}
