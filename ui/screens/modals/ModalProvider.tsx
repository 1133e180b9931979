// Owns every dialog: screens open and close them through `useModals`, the provider draws them.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { info } from "../../services/logger";
import { ConfirmModal } from "./ConfirmModal";
import { DeleteProjectModal } from "./DeleteProjectModal";
import { ImageModal } from "./ImageModal";
import { ImportModal } from "./ImportModal";
import { INITIAL_MODALS, ModalContext, closed, opened, type ModalRecords, type ModalsApi } from "./modalState";
import { SettingsModal } from "./settings/SettingsModal";

/** Toasts given a text id belong to a flow (an import, a reset); closing the import ends them. */
function dismissToastsWithTextIds(): void {
  for (const shown of toast.getToasts()) {
    if (typeof shown.id === "string") {
      void info("Dismissing toast", shown.id);
      toast.dismiss(shown.id);
    }
  }
}

const OPEN_LAYER = '[role="dialog"][data-state="open"], [role="menu"][data-state="open"], [data-radix-popper-content-wrapper]';

/**
 * A dialog or menu that unmounts in the middle of closing can leave the page body without
 * pointer input; give it back whenever nothing that owns it is open.
 */
function useBodyPointerGuard(): void {
  useEffect(() => {
    const body = document.body;
    const restore = () => {
      if (body.style.pointerEvents === "none" && !document.querySelector(OPEN_LAYER)) {
        body.style.pointerEvents = "";
      }
    };
    const observer = new MutationObserver(() => setTimeout(restore, 0));
    observer.observe(body, { attributes: true, attributeFilter: ["style"] });
    return () => observer.disconnect();
  }, []);
}

export function ModalProvider({ children }: { children: ReactNode }) {
  const [records, setRecords] = useState<ModalRecords>(INITIAL_MODALS);
  useBodyPointerGuard();

  const api = useMemo<ModalsApi>(
    () => ({
      isImportModalOpen: records.import.isOpen,
      importType: records.import.type,
      openImportModal: (type) => setRecords((r) => opened(r, "import", { type })),
      closeImportModal: () => {
        dismissToastsWithTextIds();
        setRecords((r) => closed(r, "import"));
      },
      isSettingsModalOpen: records.settings.isOpen,
      openSettingsModal: () => setRecords((r) => opened(r, "settings", {})),
      closeSettingsModal: () => setRecords((r) => closed(r, "settings")),
      isImageModalOpen: records.image.isOpen,
      imageSrc: records.image.imageSrc,
      optionalImageList: records.image.optionalImageList,
      openImageModal: (imageSrc, optionalImageList) =>
        setRecords((r) => opened(r, "image", { imageSrc, optionalImageList })),
      closeImageModal: () => setRecords((r) => closed(r, "image")),
      isDeleteProjectModalOpen: records.deleteProject.isOpen,
      deleteProjectContinue: records.deleteProject.continueFunction,
      openDeleteProjectModal: (continueFunction) =>
        setRecords((r) => opened(r, "deleteProject", { continueFunction })),
      closeDeleteProjectModal: () => setRecords((r) => closed(r, "deleteProject")),
      isConfirmModalOpen: records.confirmModal.isOpen,
      confirmModal: records.confirmModal,
      openConfirmModal: (options) => setRecords((r) => opened(r, "confirmModal", options)),
      closeConfirmModal: () => setRecords((r) => closed(r, "confirmModal")),
    }),
    [records],
  );

  return (
    <ModalContext.Provider value={api}>
      {children}
      {/* Each dialog mounts when it opens, so its tabs and busy flags start afresh. */}
      {records.import.isOpen && <ImportModal />}
      {records.settings.isOpen && <SettingsModal />}
      {records.image.isOpen && <ImageModal />}
      {records.deleteProject.isOpen && <DeleteProjectModal />}
      {records.confirmModal.isOpen && <ConfirmModal />}
    </ModalContext.Provider>
  );
}
