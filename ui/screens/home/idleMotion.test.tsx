// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { ModalContext, type ModalsApi } from "../modals/modalState";
import { BackgroundShapes } from "./BackgroundShapes";
import { easeInOut, IDLE_STEP_MS, idleOffset } from "./idleMotion";

describe("idle motion", () => {
  it("eases in and out symmetrically", () => {
    expect(easeInOut(0)).toBe(0);
    expect(easeInOut(1)).toBe(1);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 6);
    for (const p of [0.1, 0.2, 0.3, 0.4]) expect(easeInOut(p) + easeInOut(1 - p)).toBeCloseTo(1, 6);
    // Slow at both ends: the first tenth covers far less than a tenth of the way.
    expect(easeInOut(0.1)).toBeLessThan(0.05);
    const samples = Array.from({ length: 101 }, (_, i) => easeInOut(i / 100));
    expect(samples.every((value, i) => i === 0 || value >= samples[i - 1])).toBe(true);
  });

  it.each([
    // seconds into a (6, -6, 4 s) loop, and the offset then
    [0, 0, 0],
    [1, 3, -3],
    [2, 6, -6],
    [3, 3, -3],
    [4, 0, 0],
    [6, 6, -6], // the loop repeats
  ])("at %s s the shape is at (%s, %s)", (seconds, x, y) => {
    const offset = idleOffset(seconds, [6, -6, 4]);
    expect(offset.x).toBeCloseTo(x, 6);
    expect(offset.y).toBeCloseTo(y, 6);
  });

  it("never moves a shape more than about half a pixel between two steps", () => {
    const loops = [
      [6, -6, 4],
      [-6, 6, 5],
      [-4.5, 4.5, 3.5],
      [8, 8, 6],
    ] as const;
    for (const loop of loops) {
      let widest = 0;
      for (let ms = 0; ms < loop[2] * 1000; ms += 10) {
        const a = idleOffset(ms / 1000, loop);
        const b = idleOffset((ms + IDLE_STEP_MS) / 1000, loop);
        widest = Math.max(widest, Math.hypot(b.x - a.x, b.y - a.y));
      }
      expect(widest).toBeLessThan(0.8);
    }
  });
});

describe("home background shapes", () => {
  const shapes = () => Array.from(screen.getByTestId("home-shapes").querySelectorAll<HTMLElement>("[data-idle]"));

  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    act(() => useAppStore.setState({ animatedLayout: true }));
  });

  it("steps every shape along its loop while the animated layout is on, and rests them when it is off", () => {
    useAppStore.setState({ animatedLayout: true });
    render(<BackgroundShapes />);
    // Six shapes in each of the two layouts, and the triangle.
    expect(shapes()).toHaveLength(13);
    act(() => vi.advanceTimersByTime(1000));
    const expected = (loop: string) => {
      const [x, y, duration] = loop.split(",").map(Number);
      const offset = idleOffset(1, [x, y, duration]);
      return `${offset.x.toFixed(2)}px ${offset.y.toFixed(2)}px`;
    };
    for (const shape of shapes()) expect(shape.style.translate).toBe(expected(shape.dataset.idle!));
    expect(shapes().some((shape) => shape.style.translate !== "0.00px 0.00px")).toBe(true);

    act(() => useAppStore.setState({ animatedLayout: false }));
    for (const shape of shapes()) expect(shape.style.translate).toBe("0px 0px");
    act(() => vi.advanceTimersByTime(2000));
    for (const shape of shapes()) expect(shape.style.translate).toBe("0px 0px");
  });

  it("rests the shapes while an import or a packaging run is under way", () => {
    useAppStore.setState({ animatedLayout: true });
    render(<BackgroundShapes />);
    const resting = () => shapes().every((shape) => shape.style.translate === "0px 0px");
    for (const busy of [
      () => useAppStore.setState((s) => ({ importState: { ...s.importState, importing: true } })),
      () => useAppStore.setState({ packaging: true }),
    ]) {
      act(() => vi.advanceTimersByTime(1000));
      expect(resting()).toBe(false);
      act(busy);
      act(() => vi.advanceTimersByTime(1000));
      expect(resting()).toBe(true);
      act(() => useAppStore.setState((s) => ({ packaging: false, importState: { ...s.importState, importing: false } })));
      act(() => vi.advanceTimersByTime(1000));
      expect(resting()).toBe(false);
    }
  });

  it("rests the shapes while the import dialog is open, from the choice of a source on", () => {
    useAppStore.setState({ animatedLayout: true });
    // Only the open flag matters to the shapes.
    const dialogs = (open: boolean) => ({ isImportModalOpen: open }) as ModalsApi;
    const page = (open: boolean) => (
      <ModalContext.Provider value={dialogs(open)}>
        <BackgroundShapes />
      </ModalContext.Provider>
    );
    const { rerender } = render(page(false));
    const resting = () => shapes().every((shape) => shape.style.translate === "0px 0px");
    act(() => vi.advanceTimersByTime(1000));
    expect(resting()).toBe(false);
    rerender(page(true));
    act(() => vi.advanceTimersByTime(1000));
    expect(resting()).toBe(true);
    rerender(page(false));
    act(() => vi.advanceTimersByTime(1000));
    expect(resting()).toBe(false);
  });
});
