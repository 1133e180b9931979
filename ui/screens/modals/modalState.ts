// The dialogs' records and the actions `useModals` hands to screens.
import { createContext, useContext } from "react";
import type { ImportTarget } from "../../model/enums";

export interface ImportModalRecord {
  isOpen: boolean;
  type: ImportTarget;
}

export interface ImageModalRecord {
  isOpen: boolean;
  imageSrc?: string;
  optionalImageList?: string[];
}

export interface DeleteProjectModalRecord {
  isOpen: boolean;
  continueFunction?: () => void | Promise<void>;
}

export interface ConfirmModalOptions {
  onConfirm?: () => void;
  onCancel?: () => void;
  /** Catalog keys. */
  title?: string;
  description?: string;
  confirmText?: string;
  closeText?: string;
}

export interface ConfirmModalRecord extends ConfirmModalOptions {
  isOpen: boolean;
}

export interface ModalRecords {
  import: ImportModalRecord;
  settings: { isOpen: boolean };
  image: ImageModalRecord;
  deleteProject: DeleteProjectModalRecord;
  confirmModal: ConfirmModalRecord;
}

export const INITIAL_MODALS: ModalRecords = {
  import: { isOpen: false, type: "NORMAL" },
  settings: { isOpen: false },
  image: { isOpen: false },
  deleteProject: { isOpen: false },
  confirmModal: { isOpen: false, title: "", description: "", confirmText: "", closeText: "" },
};

export interface ModalsApi {
  isImportModalOpen: boolean;
  importType: ImportTarget;
  openImportModal(type: ImportTarget): void;
  closeImportModal(): void;
  isSettingsModalOpen: boolean;
  openSettingsModal(): void;
  closeSettingsModal(): void;
  isImageModalOpen: boolean;
  imageSrc?: string;
  optionalImageList?: string[];
  openImageModal(src: string, list?: string[]): void;
  closeImageModal(): void;
  isDeleteProjectModalOpen: boolean;
  deleteProjectContinue?: () => void | Promise<void>;
  openDeleteProjectModal(continueFunction: () => void | Promise<void>): void;
  closeDeleteProjectModal(): void;
  isConfirmModalOpen: boolean;
  confirmModal: ConfirmModalRecord;
  openConfirmModal(options: ConfirmModalOptions): void;
  closeConfirmModal(): void;
}

/** Opening merges the given values and sets the record open. */
export function opened<K extends keyof ModalRecords>(
  records: ModalRecords,
  key: K,
  values: Partial<ModalRecords[K]>,
): ModalRecords {
  return { ...records, [key]: { ...records[key], ...values, isOpen: true } };
}

/** Closing clears only the open flag: the rest stays for the next opening to overwrite. */
export function closed<K extends keyof ModalRecords>(records: ModalRecords, key: K): ModalRecords {
  return { ...records, [key]: { ...records[key], isOpen: false } };
}

/** The dialogs' state and operations, given to the screens by the ModalProvider. */
export const ModalContext = createContext<ModalsApi | null>(null);

export function useModals(): ModalsApi {
  const api = useContext(ModalContext);
  if (!api) throw new Error("useModals must be used within a ModalProvider");
  return api;
}
