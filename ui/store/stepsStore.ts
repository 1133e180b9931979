// The editor's step list and the moves through it, kept apart from the application store.
// The moves take the current project from their caller: this store knows routes, not projects,
// and reading the application store from here would tie the two stores into a loop.
import { create } from "zustand";
import type { PackType } from "../model/enums";
import type { Project } from "../model/types";
import { getSidebarSteps, type SidebarSteps } from "../packaging/validation/sidebarSteps";

export interface StepsState {
  sidebarSteps: SidebarSteps | [];
  currentStep: number;
  steps: number;
  setSidebarSteps(packType: PackType): void;
  setCurrentStep(index: number): void;
  setDefaultState(): void;
  /** Takes the steps of a new pack type, and the page's position in them. */
  followPackType(packType: PackType): void;
  /** Moves to the next step and answers its route; "/" without a project or at the last step. */
  goForward(project: Project | null): string;
  /** Moves to the previous step and answers its route; "/" without a project or at the first step. */
  goBackward(project: Project | null): string;
  getCurrentStepRoute(project: Project | null): string;
}

export const homeSidebarSteps = (): SidebarSteps => ({ title: ["packType"], stepsPath: ["/"] });

/** The step index of a route: looked up with a trailing "/" first, then as it is; -1 if absent. */
export function stepIndexOf(stepsPath: readonly string[], route: string): number {
  const withSlash = route.endsWith("/") ? route : `${route}/`;
  const index = stepsPath.indexOf(withSlash);
  return index >= 0 ? index : stepsPath.indexOf(route);
}

function currentPath(): string | null {
  return typeof window !== "undefined" && window.location ? window.location.pathname : null;
}

/** The index of the page's route in `routes`; 0 when it is absent or there is no page. */
export function stepPosition(routes: readonly string[], path = currentPath()): number {
  return path === null ? 0 : Math.max(0, stepIndexOf(routes, path));
}

export const useStepsStore = create<StepsState>()((set, get) => {
  const routes = (): string[] => {
    const { sidebarSteps } = get();
    return Array.isArray(sidebarSteps) ? [] : sidebarSteps.stepsPath;
  };

  /** Moves one step unless already at that end of the list; answers the route moved to, else "/". */
  const move = (project: Project | null, by: 1 | -1): string => {
    if (!project) return "/";
    const all = routes();
    const { currentStep } = get();
    const atEnd = by > 0 ? currentStep >= all.length - 1 : currentStep <= 0;
    if (atEnd) return "/";
    set({ currentStep: currentStep + by });
    return all[currentStep + by] ?? "/";
  };

  return {
    sidebarSteps: [],
    currentStep: 0,
    steps: 0,
    setSidebarSteps(packType) {
      const sidebarSteps = getSidebarSteps(packType);
      set({ sidebarSteps, steps: sidebarSteps.stepsPath.length });
    },
    setCurrentStep: (currentStep) => set({ currentStep }),
    // `steps` stays as it is.
    setDefaultState: () => set({ sidebarSteps: homeSidebarSteps(), currentStep: 0 }),
    followPackType(packType) {
      get().setSidebarSteps(packType);
      set({ currentStep: stepPosition(getSidebarSteps(packType).stepsPath) });
    },
    goForward: (project) => move(project, 1),
    goBackward: (project) => move(project, -1),
    getCurrentStepRoute: (project) => (project ? (routes()[get().currentStep] ?? "/") : "/"),
  };
});
