// The editor's position in the step list of the current pack type.
import type { PackType } from "../../model/enums";
import { getSidebarSteps } from "../../packaging/validation/sidebarSteps";
import { useStepsStore } from "../stepsStore";

function currentPath(): string | null {
  return typeof window !== "undefined" && window.location ? window.location.pathname : null;
}

/** The index of the page's route in `routes` (tried with a trailing "/" first); 0 when absent. */
export function stepPosition(routes: readonly string[], path = currentPath()): number {
  if (path === null) return 0;
  const withSlash = path.endsWith("/") ? path : `${path}/`;
  const index = routes.indexOf(withSlash);
  if (index >= 0) return index;
  return Math.max(0, routes.indexOf(path));
}

/** The steps store follows a new pack type: its steps, and where the page is in them. */
export function followPackType(packType: PackType): void {
  const steps = useStepsStore.getState();
  steps.setSidebarSteps(packType);
  steps.setCurrentStep(stepPosition(getSidebarSteps(packType).stepsPath));
}

export function stepRoutes(): string[] {
  const { sidebarSteps } = useStepsStore.getState();
  return Array.isArray(sidebarSteps) ? [] : sidebarSteps.stepsPath;
}
