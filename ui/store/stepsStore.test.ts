import { describe, expect, it, vi } from "vitest";
import { PackType } from "../model/enums";
import { useAppStore } from "./appStore";
import { useStepsStore } from "./stepsStore";
import { eachTestWithSessionStore } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

eachTestWithSessionStore();
const state = () => useAppStore.getState();
const steps = () => useStepsStore.getState();

describe("moving through the editor steps", () => {
  const forward = () => steps().goForward(state().project);
  const backward = () => steps().goBackward(state().project);

  it("moves through the steps and stops at both ends", async () => {
    expect(forward()).toBe("/");
    await state().createProject(PackType.SKIN);
    expect(steps().getCurrentStepRoute(state().project)).toBe("/");
    expect([forward(), forward(), forward()]).toEqual([
      "/project/art/",
      "/project/skin-pack/",
      "/project/package/",
    ]);
    expect(forward()).toBe("/");
    expect(useStepsStore.getState().currentStep).toBe(3);
    expect(backward()).toBe("/project/skin-pack/");
  });

  it("without a project every move answers the home page and the step stays", async () => {
    await state().createProject(PackType.SKIN);
    steps().setCurrentStep(1);
    expect([steps().goForward(null), steps().goBackward(null), steps().getCurrentStepRoute(null)]).toEqual(["/", "/", "/"]);
    expect(steps().currentStep).toBe(1);
  });
});
