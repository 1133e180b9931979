// Asked before leaving a project: save the unfinished package first, or continue and lose it.
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { CloseButton, Modal } from "./Modal";
import { useModals } from "./modalState";

export function DeleteProjectModal() {
  const t = useAppStore((s) => s.t);
  const { isDeleteProjectModalOpen, deleteProjectContinue, closeDeleteProjectModal } = useModals();

  const save = () => {
    const { project, packageProject } = useAppStore.getState();
    if (project) void packageProject(true);
  };

  const proceed = () => {
    void deleteProjectContinue?.();
    closeDeleteProjectModal();
  };

  return (
    <Modal
      isOpen={isDeleteProjectModalOpen}
      onClose={closeDeleteProjectModal}
      title=" "
      size="xl"
      showCloseButton={false}
      testId="delete-project-modal"
    >
      <div className="flex flex-col gap-5 p-6">
        <div className="flex items-start justify-between gap-4">
          <h2 className="text-2xl">{t("bw.areYouSure")}</h2>
          <CloseButton onClick={closeDeleteProjectModal} />
        </div>
        <p className="text-lg leading-snug text-white/90">{t("bw.saveUnfinishedProjectAlert")}</p>
        <div className="flex gap-4">
          <Button variant="night-skye" className="flex-1" data-testid="delete-project-continue" onClick={proceed}>
            {t("bw.continue")}
          </Button>
          <Button variant="raspberry" className="flex-1" data-testid="delete-project-save" onClick={save}>
            {t("windowBar.files.save")}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
