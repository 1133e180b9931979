// Files and folders handed to the app from outside (its command line, a double-click in the
// file manager, a second start that passed them on): the first opens in the import dialog
// with its analysis done, as if the user had chosen it there; the others are named in a
// toast. The host grants each one read access for the run before it queues them, and tells
// the page with "open-paths"; the queue is taken once at mount too, for the first start.
import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { invoke, isShellApp, listen } from "../../shell/core";
import { useAppStore } from "../../store";
import { useModals, type ModalsApi } from "../modals/modalState";

export const OPEN_PATHS_EVENT = "open-paths";
export const TAKE_OPEN_PATHS = "plugin:launch|take_open_paths";

export interface HandedPath {
  path: string;
  isFolder: boolean;
}

const baseName = (path: string) => path.replace(/\/+$/, "").split("/").pop() || path;

/** Opens the first handed path in the import dialog and names the rest. */
export async function openHandedPaths(paths: readonly HandedPath[], modals: Pick<ModalsApi, "openImportModal">): Promise<void> {
  const [first, ...others] = paths;
  if (!first) return;
  const store = useAppStore.getState();
  if (store.importState.importing) {
    // A running import owns the dialog's state; nothing is replaced under it.
    toast.warning(store.t("pack.import.openBusy", { names: paths.map((p) => baseName(p.path)).join(", ") }));
    return;
  }
  if (others.length > 0) {
    toast.info(
      store.t("pack.import.openedOthers", { first: baseName(first.path), others: others.map((p) => baseName(p.path)).join(", ") }),
    );
  }
  store.resetImport();
  modals.openImportModal("NORMAL");
  await store.openChosenSource("NORMAL", first.path, first.isFolder);
}

export function useOpenPaths(): void {
  const modals = useModals();
  const latest = useRef(modals);
  latest.current = modals;

  useEffect(() => {
    if (!isShellApp()) return;
    let disposed = false;
    let unlisten: (() => void) | undefined;
    const take = async () => {
      try {
        const paths = await invoke<HandedPath[]>(TAKE_OPEN_PATHS);
        if (!disposed) await openHandedPaths(paths, latest.current);
      } catch (err) {
        useAppStore.getState().addError("[import] [openPaths] → The handed paths could not be opened | ", err);
      }
    };
    void listen(OPEN_PATHS_EVENT, () => void take()).then((stop) => {
      if (disposed) {
        stop();
        return;
      }
      unlisten = stop;
      void take();
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);
}
