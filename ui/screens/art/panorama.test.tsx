// @vitest-environment jsdom
import { fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { emptyArts } from "../../model/templates";
import { useAppStore } from "../../store";
import { bareProject } from "../../store/art/testFixtures";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { isAwayFromMiddle, middleOffset, panOffset } from "./panoramaScroll";
import { PanoramaStrip } from "./PanoramaStrip";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
vi.mock("../../services/logger");

describe("panorama scrolling", () => {
  it.each([
    ["centres a 2000 px strip in a 1000 px frame", middleOffset(2000, 1000), 500],
    ["never scrolls a frame wider than the strip", middleOffset(900, 1000), 0],
    ["pans against the pointer, one and a half times as far", panOffset(500, 300, 340), 440],
    ["pans the other way for a move to the left", panOffset(500, 300, 280), 530],
  ])("%s", (_name, value, expected) => expect(value).toBe(expected));

  it.each([
    [500, false],
    [501, false],
    [502, true],
    [0, true],
  ])("at %d of a strip whose middle is 500.5, away from the middle: %s", (scrollLeft, away) => {
    expect(isAwayFromMiddle(scrollLeft, 2001, 1000)).toBe(away);
  });
});

describe("panorama strip", () => {
  // jsdom lays nothing out: every element is a 2000 px strip in a 1000 px frame here.
  const scrolled = new WeakMap<Element, number>();
  const saved = ["scrollWidth", "clientWidth", "scrollLeft"].map(
    (name) => [name, Object.getOwnPropertyDescriptor(Element.prototype, name)] as const,
  );
  beforeAll(() => {
    Object.defineProperty(Element.prototype, "scrollWidth", { configurable: true, get: () => 2000 });
    Object.defineProperty(Element.prototype, "clientWidth", { configurable: true, get: () => 1000 });
    Object.defineProperty(Element.prototype, "scrollLeft", {
      configurable: true,
      get(this: Element) {
        return scrolled.get(this) ?? 0;
      },
      set(this: Element, value: number) {
        scrolled.set(this, Math.min(Math.max(value, 0), 1000));
      },
    });
  });
  afterAll(() => {
    for (const [name, descriptor] of saved) if (descriptor) Object.defineProperty(Element.prototype, name, descriptor);
  });

  let harness: Harness;
  beforeEach(async () => {
    harness = freshStore();
    URL.revokeObjectURL = vi.fn();
    useAppStore.getState().changeMessages(await loadCatalog("en"));
    const panorama = { url_blob_path: "blob:pano", path: "", virtual_path: "" };
    useAppStore.getState().setProject(bareProject(PackType.WORLD, { arts: { ...emptyArts(), panorama } }));
  });

  afterEach(() => harness.uninstall());

  const frame = () => screen.getByTestId("panorama-frame");
  const hint = () => screen.getByTestId("panorama-hint").dataset.shown;
  const scrollTo = (left: number) => {
    frame().scrollLeft = left;
    fireEvent.scroll(frame());
  };

  it("opens centred, pans while the button is held, and ends the pan on release or leaving", () => {
    render(<PanoramaStrip />);
    expect(frame().scrollLeft).toBe(500);
    fireEvent.mouseDown(frame(), { clientX: 300, button: 0 });
    fireEvent.mouseMove(frame(), { clientX: 340 });
    expect(frame().scrollLeft).toBe(440);
    fireEvent.mouseMove(frame(), { clientX: 200 });
    expect(frame().scrollLeft).toBe(650);
    fireEvent.mouseUp(frame());
    fireEvent.mouseMove(frame(), { clientX: 100 });
    expect(frame().scrollLeft).toBe(650);

    fireEvent.mouseDown(frame(), { clientX: 100, button: 0 });
    fireEvent.mouseLeave(frame());
    fireEvent.mouseMove(frame(), { clientX: 0 });
    expect(frame().scrollLeft).toBe(650);
  });

  it("keeps the hint while the strip stays in the middle, and drops it for good on the first move away", () => {
    render(<PanoramaStrip />);
    expect(screen.getByTestId("panorama-hint").textContent).toBe("You can drag the image to see the full image");
    scrollTo(500);
    expect(hint()).toBe("true");
    scrollTo(560);
    expect(hint()).toBe("false");
    scrollTo(500);
    expect(hint()).toBe("false");
  });

  it("offers the drop area and Select Panorama without a panorama, Delete Panorama with one", async () => {
    const { rerender } = render(<PanoramaStrip />);
    fireEvent.click(screen.getByTestId("art-delete-panorama"));
    await vi.waitFor(() => expect(useAppStore.getState().project!.arts.panorama).toBeNull());
    rerender(<PanoramaStrip />);
    expect(screen.getByTestId("drop-zone-panorama-dropzone")).toBeTruthy();
    expect(screen.getByTestId("art-select-panorama").textContent).toBe("Select Panorama");
  });
});
