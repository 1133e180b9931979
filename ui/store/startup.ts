// Start-up in two halves. The gate awaits `initializeApp` (local files only, never the
// network) before it shows the pages; `loadRemoteData` runs after they are shown.
import { useAppStore } from "./appStore";

/** Settings and message catalog, then the session. Starts the retention sweep afterwards. */
export async function initializeApp(): Promise<void> {
  const store = useAppStore.getState();
  await store.loadSettings();
  // The sweep runs with the stored retention, never with the default before it is known.
  void useAppStore
    .getState()
    .sweepOldProjects()
    .catch((err: unknown) => useAppStore.getState().addWarn("[startup] [sweepOldProjects] → Sweep failed | ", err));
  await useAppStore.getState().loadSession();
}

/** Game versions and release notes (each with a time-out), then the settings save. */
export async function loadRemoteData(): Promise<void> {
  const store = useAppStore.getState();
  await store.getLatestMinecraftVersions(true);
  await store.getLatestChangelogs();
  await useAppStore.getState().saveSettings();
}
