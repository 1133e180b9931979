// Offers a found update once, and downloads it when the user agrees.
import { useEffect } from "react";
import { toast } from "sonner";
import { useAppStore } from "../../store";
import { useModals } from "../modals/modalState";
import { canSelfInstall, downloadUpdate, lastFoundUpdate } from "./updates";

export function useUpdateFlow(): void {
  const foundNewVersion = useAppStore((s) => s.foundNewVersion);
  const downloadNewVersion = useAppStore((s) => s.downloadNewVersion);
  const { openConfirmModal } = useModals();

  useEffect(() => {
    if (!foundNewVersion) return;
    const { t, setDownloadNewVersion, setFoundNewVersion } = useAppStore.getState();
    toast.info(t("updates.foundANewUpdate"));
    if (!canSelfInstall(lastFoundUpdate())) {
      // A package manager's install: the prompt says where the update comes from instead.
      openConfirmModal({
        title: "updates.foundANewUpdate",
        description: "updates.updateThroughPackageManager",
        confirmText: "updates.understood",
        closeText: "bw.cancel",
        onConfirm: () => setFoundNewVersion(false),
      });
      return;
    }
    openConfirmModal({
      title: "updates.foundANewUpdate",
      description: "updates.updateAvailableMessage",
      confirmText: "updates.downloadNewVersion",
      closeText: "bw.cancel",
      onConfirm: () => {
        setDownloadNewVersion(true);
        setFoundNewVersion(false);
      },
    });
    // openConfirmModal changes with every dialog record; the prompt follows the flag only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [foundNewVersion]);

  useEffect(() => {
    if (!downloadNewVersion) return;
    // The flag drops once the flow ends, so a later "Download" starts it again.
    void downloadUpdate().finally(() => useAppStore.getState().setDownloadNewVersion(false));
  }, [downloadNewVersion]);
}
