// Listens to the keyboard shortcuts and the native menu's "menu-action" event.
import { useEffect, useRef } from "react";
import { isShellApp, listen } from "../../shell/core";
import { useAppStore } from "../../store";
import { DEVELOPMENT_BUILD, type ShellActions } from "./shellActions";
import { menuAction, shortcutAction, type ShortcutContext } from "./shortcuts";

const context = (): ShortcutContext => ({
  hasProject: !!useAppStore.getState().project,
  developmentBuild: DEVELOPMENT_BUILD,
  desktop: isShellApp(),
});

export function useShellInput(actions: ShellActions): void {
  // The listeners stay put; they call whatever the latest actions are.
  const latest = useRef(actions);
  latest.current = actions;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const name = shortcutAction(event, context());
      if (!name) return;
      event.preventDefault();
      latest.current[name]();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | undefined;
    void listen<string>("menu-action", (event) => {
      const name = menuAction(event.payload, context());
      if (name) latest.current[name]();
    }).then((stop) => {
      if (disposed) stop();
      else unlisten = stop;
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);
}
