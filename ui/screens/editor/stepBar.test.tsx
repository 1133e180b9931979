// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { PackType } from "../../model/enums";
import { DEFAULT_SKIN_PACK } from "../../model/templates";
import type { Project } from "../../model/types";
import { useAppStore, useStepsStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { StepBar } from "./StepBar";
import { StepsProvider } from "./StepsProvider";

let harness: Harness;
beforeEach(() => {
  harness = freshStore();
  const skinPack = structuredClone(DEFAULT_SKIN_PACK);
  useAppStore.setState({
    project: { uuid: "p", packType: PackType.SKIN, skinPack, arts: { marketingArts: [], storeArts: [] } } as unknown as Project,
  });
});
afterEach(() => harness.uninstall());

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function renderAt(route: string) {
  render(
    <MemoryRouter initialEntries={[route]}>
      <StepsProvider>
        <StepBar />
        <Where />
      </StepsProvider>
    </MemoryRouter>,
  );
}

const color = (i: number) => screen.getByTestId(`step-${i}`).dataset.color;

describe("step bar", () => {
  it("on the art page of a skin pack: three steps, art current, the rest ahead", () => {
    renderAt("/project/art/");
    expect(screen.getAllByRole("button")).toHaveLength(3);
    expect([color(1), color(2), color(3)]).toEqual(["current", "ahead", "ahead"]);
  });

  it("on the package page, failing steps behind are yellow", () => {
    renderAt("/project/package");
    expect(useStepsStore.getState().currentStep).toBe(3);
    // No key art and an empty skin list: both steps behind fail their checks.
    expect([color(1), color(2), color(3)]).toEqual(["failed", "failed", "current"]);
    expect(screen.getByTestId("step-line-2").className).toContain("bg-shape-yellow");
  });

  it("Space always activates a step; Enter not while a skin is open in the editor", () => {
    renderAt("/project/art/");
    act(() => useAppStore.setState({ editingSkin: {} as never }));
    fireEvent.keyUp(screen.getByTestId("step-2"), { key: "Enter" });
    expect(screen.getByTestId("where").textContent).toBe("/project/art/");
    fireEvent.keyDown(screen.getByTestId("step-2"), { key: " " });
    expect(screen.getByTestId("where").textContent).toBe("/project/skin-pack/");
    expect(useStepsStore.getState().currentStep).toBe(2);

    act(() => useAppStore.setState({ editingSkin: null }));
    fireEvent.keyUp(screen.getByTestId("step-3"), { key: "Enter" });
    expect(screen.getByTestId("where").textContent).toBe("/project/package/");
  });
});
