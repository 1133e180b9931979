// The editor's step list, kept apart from the application store.
import { create } from "zustand";
import type { PackType } from "../model/enums";
import { getSidebarSteps, type SidebarSteps } from "../packaging/validation/sidebarSteps";

export interface StepsState {
  sidebarSteps: SidebarSteps | [];
  currentStep: number;
  steps: number;
  setSidebarSteps(packType: PackType): void;
  setCurrentStep(index: number): void;
  setDefaultState(): void;
}

export const homeSidebarSteps = (): SidebarSteps => ({ title: ["packType"], stepsPath: ["/"] });

export const useStepsStore = create<StepsState>()((set) => ({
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
}));
