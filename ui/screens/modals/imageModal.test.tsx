// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { zoomOrigin } from "./imageViewer";
import { ModalProvider } from "./ModalProvider";
import { useModals } from "./modalState";

vi.mock("sonner", () => ({ toast: Object.assign(vi.fn(), { getToasts: vi.fn(() => []), dismiss: vi.fn() }) }));
vi.mock("../../services/logger");

const LIST = ["blob:1", "blob:2", "blob:3", "blob:4", "blob:5"];

let harness: Harness;
beforeEach(() => {
  harness = freshStore();
  useAppStore.setState({ project: null });
});
afterEach(() => harness.uninstall());

function Opener({ src, list }: { src: string; list?: string[] }) {
  const { openImageModal } = useModals();
  return (
    <button type="button" data-testid="open" onClick={() => openImageModal(src, list)}>
      open
    </button>
  );
}

function open(src: string, list?: string[]) {
  render(
    <ModalProvider>
      <Opener src={src} list={list} />
    </ModalProvider>,
  );
  fireEvent.click(screen.getByTestId("open"));
}

const shown = () => screen.getByTestId("image-modal-image").getAttribute("src");
const current = () => screen.getAllByRole("button", { current: true }).map((square) => square.textContent);
const frame = () => screen.getByTestId("image-modal-frame");
const key = (name: string) => act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key: name }));

describe("image viewer", () => {
  it("opens on the clicked picture and pages with the arrow keys, stopping at both ends", () => {
    open("blob:4", LIST);
    expect([shown(), current()]).toEqual(["blob:4", ["4"]]);
    expect(screen.getAllByTestId(/^image-modal-square-/).map((square) => square.textContent)).toEqual(["1", "2", "3", "4", "5"]);
    key("ArrowRight");
    key("ArrowRight");
    expect([shown(), current()]).toEqual(["blob:5", ["5"]]);
    for (let i = 0; i < 6; i++) key("ArrowLeft");
    expect([shown(), current()]).toEqual(["blob:1", ["1"]]);
  });

  it.each([
    ["a list that lacks the clicked picture opens on its first", "blob:other", LIST, "blob:1", 5],
    ["a lone picture has no squares", "blob:solo", undefined, "blob:solo", 0],
  ])("%s", (_name, src, list, first, squares) => {
    open(src, list);
    expect(shown()).toBe(first);
    expect(screen.queryAllByTestId(/^image-modal-square-/)).toHaveLength(squares);
  });

  it("zooms on a click around the pointer, follows it, and leaves the zoom on a square or on closing", () => {
    open("blob:2", LIST);
    frame().getBoundingClientRect = () => ({ left: 100, top: 50, width: 800, height: 450 }) as DOMRect;
    fireEvent.click(frame(), { clientX: 300, clientY: 200 });
    const image = screen.getByTestId("image-modal-image");
    expect([frame().dataset.zoomed, image.style.transform, image.style.transformOrigin]).toEqual([
      "true",
      "scale(2)",
      "25% 33.33333333333333%",
    ]);
    // Past the bottom right corner the centre stops at 100 % across and 80 % down.
    fireEvent.mouseMove(frame(), { clientX: 950, clientY: 520 });
    expect(image.style.transformOrigin).toBe("100% 80%");

    fireEvent.click(screen.getByTestId("image-modal-square-5"));
    expect([shown(), frame().dataset.zoomed, current()]).toEqual(["blob:5", "false", ["5"]]);

    fireEvent.click(frame(), { clientX: 500, clientY: 300 });
    expect(frame().dataset.zoomed).toBe("true");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(screen.queryByTestId("image-modal")).toBeNull();
    fireEvent.click(screen.getByTestId("open"));
    expect([shown(), frame().dataset.zoomed]).toEqual(["blob:2", "false"]);
  });

  it("places the zoom centre in percent of the picture's box", () => {
    const box = { left: 0, top: 0, width: 200, height: 100 };
    expect(zoomOrigin({ clientX: 50, clientY: 50 }, box)).toEqual({ x: 25, y: 50 });
    expect(zoomOrigin({ clientX: -20, clientY: -5 }, box)).toEqual({ x: 0, y: 0 });
  });
});
