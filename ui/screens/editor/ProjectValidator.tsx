// Project pages need a project being edited; without one, back to the home page.
import { useEffect, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { toast } from "sonner";
import { PackType } from "../../model/enums";
import { useAppStore } from "../../store";

export const NOT_EDITING_TOAST_ID = "not-editing-pack";

export function ProjectValidator({ children }: { children: ReactNode }) {
  const project = useAppStore((s) => s.project);
  // Any component counts: the type NONE asks for all five records.
  const editing = useAppStore((s) => !!s.project && s.isEditing(PackType.NONE));
  const navigate = useNavigate();

  useEffect(() => {
    if (project && editing) return;
    const { t, addError } = useAppStore.getState();
    toast.error(t("pack.errors.noPack"), { id: NOT_EDITING_TOAST_ID, closeButton: true });
    addError("[ProjectValidator] [onProjectChange] → No project found to edit");
    navigate("/", { replace: true });
  }, [project, editing, navigate]);

  return project ? <>{children}</> : null;
}
