// Shows the pages once settings, message catalog and session are loaded; then fetches what
// comes from the network and looks for an update.
import { useEffect, useState, type ReactNode } from "react";
import { isShellApp } from "../../shell/core";
import { initializeApp, loadRemoteData, useAppStore } from "../../store";
import { loadMasks } from "../../packaging/skins";
import { automaticUpdateCheck } from "./updates";

let startup: Promise<void> | null = null;

async function startUp(): Promise<void> {
  const { loaded, isLanguageLoaded } = useAppStore.getState();
  if (loaded || isLanguageLoaded) return;
  void loadMasks().catch((err: unknown) => useAppStore.getState().addError("[startup] [loadMasks] → ", err));
  await initializeApp();
}

/** Runs once per page load, however often the gate mounts; network work follows the local. */
function startOnce(): Promise<void> {
  startup ??= startUp()
    .catch((err: unknown) => useAppStore.getState().addError("[startup] [initializeApp] → Start-up failed | ", err))
    .finally(() => {
      if (!isShellApp()) return;
      void loadRemoteData().catch((err: unknown) => useAppStore.getState().addWarn("[startup] [loadRemoteData] → ", err));
      void automaticUpdateCheck().catch(() => undefined);
    });
  return startup;
}

/** Page-wide behaviour of a desktop app: no browser context menu, no "save page" on Ctrl+S. */
function useDesktopPageBehaviour(): void {
  useEffect(() => {
    const noContextMenu = (event: MouseEvent) => event.preventDefault();
    const noSavePage = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && (event.key === "s" || event.key === "S")) event.preventDefault();
    };
    window.addEventListener("contextmenu", noContextMenu);
    window.addEventListener("keydown", noSavePage);
    return () => {
      window.removeEventListener("contextmenu", noContextMenu);
      window.removeEventListener("keydown", noSavePage);
    };
  }, []);
}

export function StartupGate({ children }: { children: ReactNode }) {
  const [ready, setReady] = useState(() => useAppStore.getState().loaded);
  useDesktopPageBehaviour();

  useEffect(() => {
    let mounted = true;
    void startOnce().finally(() => {
      if (mounted) setReady(true);
    });
    return () => {
      mounted = false;
    };
  }, []);

  if (!ready) return <div data-testid="startup-gate" className="h-full bg-berry-blue" />;
  return <>{children}</>;
}
