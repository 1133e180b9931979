// The import dialog's actions: choosing a source, the two-step confirmation when a project is
// already open, the import itself with its outcome, resetting, and closing (which ends the
// import state as well).
//
// The store's state is read when an action runs, not when the dialog last rendered: an action
// follows awaits (the file dialog, the analysis) whose results it must see.
import { useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import { toast } from "sonner";
import type { ImportTarget } from "../../../model/enums";
import { useAppStore } from "../../../store";
import { useModals } from "../modalState";

export const PROJECT_FOUND_TOAST = "project-found";

export interface ImportFlow {
  /** True while the file dialog or the analysis of the chosen source runs. */
  choosing: boolean;
  openSource(isFolder: boolean): Promise<void>;
  runImport(): Promise<void>;
  reset(): Promise<void>;
  close(): void;
}

export function useImportFlow(target: ImportTarget): ImportFlow {
  const { closeImportModal } = useModals();
  const navigate = useNavigate();
  const location = useLocation();
  // The route when the import ends, which may be long after the click.
  const pathname = useRef(location.pathname);
  pathname.current = location.pathname;
  const [choosing, setChoosing] = useState(false);

  const close = () => {
    useAppStore.getState().resetImport();
    closeImportModal();
  };

  const runImport = async () => {
    const outcome = await useAppStore.getState().importPack(target);
    if (outcome.error) {
      toast.error(outcome.error.message);
      return;
    }
    closeImportModal();
    useAppStore.getState().resetImport();
    if (pathname.current === "/") navigate("/project/art");
  };

  const openSource = async (isFolder: boolean) => {
    const store = useAppStore.getState();
    const { packFilePath, acceptedImport } = store.importState;
    if (!packFilePath) {
      setChoosing(true);
      let chosen = false;
      try {
        chosen = await store.openFileOrFolder(target, isFolder);
      } catch (err) {
        store.addError("[import] [ImportModal] → Choosing the source failed | ", err);
      } finally {
        setChoosing(false);
      }
      toast.dismiss(PROJECT_FOUND_TOAST);
      if (chosen && useAppStore.getState().autoImportFile) await runImport();
      return;
    }
    if (!store.project) {
      toast.dismiss(PROJECT_FOUND_TOAST);
      await runImport();
      return;
    }
    if (!acceptedImport) {
      store.setImportValue("acceptedImport", true);
      // Closing dismisses the toasts of the flow, so the question is asked after it.
      closeImportModal();
      toast.warning(store.t("pack.warnings.import.projectFound"), { id: PROJECT_FOUND_TOAST });
      return;
    }
    toast.dismiss(PROJECT_FOUND_TOAST);
    await runImport();
  };

  const reset = async () => {
    await useAppStore.getState().createProject(null);
    useAppStore.getState().resetImport();
    toast.dismiss();
  };

  return { choosing, openSource, runImport, reset, close };
}
