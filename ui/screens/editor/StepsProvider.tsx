// Keeps the editor's steps in line with the project's pack type and the current route.
import { createContext, useContext, useEffect, type ReactNode } from "react";
import { useLocation } from "react-router-dom";
import type { PackType } from "../../model/enums";
import type { SidebarSteps } from "../../packaging/validation/sidebarSteps";
import { stepIndexOf, useAppStore, useStepsStore } from "../../store";

export interface StepsApi {
  sidebarSteps: SidebarSteps;
  currentStep: number;
  steps: number;
  setSidebarSteps(packType: PackType): void;
  setCurrentStep(index: number): void;
}

const StepsContext = createContext<StepsApi | null>(null);

export function useSteps(): StepsApi {
  const api = useContext(StepsContext);
  if (!api) throw new Error("useSteps must be used within a StepsProvider");
  return api;
}

const HOME_ONLY: SidebarSteps = { title: ["packType"], stepsPath: ["/"] };

export function StepsProvider({ children }: { children: ReactNode }) {
  const packType = useAppStore((s) => s.project?.packType ?? null);
  const { pathname } = useLocation();
  const stored = useStepsStore((s) => s.sidebarSteps);
  const currentStep = useStepsStore((s) => s.currentStep);
  const steps = useStepsStore((s) => s.steps);
  const setSidebarSteps = useStepsStore((s) => s.setSidebarSteps);
  const setCurrentStep = useStepsStore((s) => s.setCurrentStep);
  const sidebarSteps = Array.isArray(stored) ? HOME_ONLY : stored;

  useEffect(() => {
    // No project gives the home-only list.
    setSidebarSteps(packType as PackType);
  }, [packType, setSidebarSteps]);

  useEffect(() => {
    const index = stepIndexOf(sidebarSteps.stepsPath, pathname);
    if (index >= 0) setCurrentStep(index);
  }, [pathname, sidebarSteps, setCurrentStep]);

  return (
    <StepsContext.Provider value={{ sidebarSteps, currentStep, steps, setSidebarSteps, setCurrentStep }}>
      {children}
    </StepsContext.Provider>
  );
}
