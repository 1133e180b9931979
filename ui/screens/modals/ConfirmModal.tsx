// A yes-or-no question with texts from the catalog; the shell uses it for the update prompt.
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { CloseButton, Modal } from "./Modal";
import { useModals } from "./modalState";

export function ConfirmModal() {
  const t = useAppStore((s) => s.t);
  const { isConfirmModalOpen, confirmModal, closeConfirmModal } = useModals();
  const { title, description, confirmText, closeText, onConfirm, onCancel } = confirmModal;

  return (
    <Modal
      isOpen={isConfirmModalOpen}
      onClose={closeConfirmModal}
      title=" "
      size="xl"
      style={{ width: "40vw", minWidth: "22rem" }}
      showCloseButton={false}
      testId="confirm-modal"
    >
      <div className="flex flex-col gap-5 p-6">
        <div className="flex items-start justify-between gap-4">
          <h2 className="text-2xl">{title ? t(title) : t("bw.areYouSure")}</h2>
          <CloseButton onClick={closeConfirmModal} />
        </div>
        {description && <p className="text-lg leading-snug text-white/90">{t(description)}</p>}
        <div className="flex gap-4">
          <Button
            variant="night-skye"
            className="flex-1"
            data-testid="confirm-modal-cancel"
            onClick={() => {
              onCancel?.();
              closeConfirmModal();
            }}
          >
            {closeText ? t(closeText) : ""}
          </Button>
          <Button
            variant="raspberry"
            className="flex-1"
            data-testid="confirm-modal-confirm"
            onClick={() => {
              onConfirm?.();
              closeConfirmModal();
            }}
          >
            {confirmText ? t(confirmText) : ""}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
