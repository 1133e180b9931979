// @vitest-environment jsdom
// The failure paths of the canvas work, driven through stand-in 2D contexts; the real
// pixel work is exercised in the web engine by the end-to-end tests.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const mask = vi.hoisted(() => ({ current: undefined as object | undefined }));
vi.mock("./skinMasks", () => ({ getSkinMask: () => mask.current }));

import { cleanUnusedPixels, detectSkinType } from "./skinPixels";

type FakeContext = Partial<Record<"drawImage" | "getImageData" | "putImageData", (...args: number[]) => unknown>>;

function workingContext(): FakeContext {
  return {
    drawImage: vi.fn(),
    getImageData: vi.fn((_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) })),
    putImageData: vi.fn(),
  };
}

const failing = () => {
  throw new Error("boom");
};

/** Contexts handed out to the canvases in creation order: the image's first, then the mask's. */
let contexts: Array<FakeContext | null>;
let warn: ReturnType<typeof vi.spyOn>;
let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  contexts = [];
  mask.current = { width: 64, height: 64 };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
    () => (contexts.shift() ?? null) as unknown as CanvasRenderingContext2D,
  );
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  error = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

const skin = { width: 64, height: 64 } as unknown as CanvasImageSource;

describe("cleanUnusedPixels when the canvas work fails", () => {
  const imageCtx = (change: FakeContext = {}) => ({ ...workingContext(), ...change });
  const cases: Array<[string, () => void, "warn" | "error", string]> = [
    ["no image context", () => (contexts = [null]), "warn", "Unable to get canvas context in cleanUnusedPixels"],
    ["the image cannot be drawn", () => (contexts = [imageCtx({ drawImage: failing })]), "warn", "Error drawing image to canvas in cleanUnusedPixels:"],
    ["the mask is not loaded", () => ((contexts = [imageCtx()]), (mask.current = undefined)), "warn", "Invalid mask for cleanUnusedPixels, returning original image canvas"],
    ["the image pixels cannot be read", () => (contexts = [imageCtx({ getImageData: undefined })]), "warn", "getImageData not available in cleanUnusedPixels context"],
    ["no mask context", () => (contexts = [imageCtx(), null]), "warn", "Unable to get mask canvas context"],
    ["the mask cannot be drawn", () => (contexts = [imageCtx(), imageCtx({ drawImage: failing })]), "warn", "Error drawing mask to canvas:"],
    ["the mask pixels cannot be read", () => (contexts = [imageCtx(), imageCtx({ getImageData: undefined })]), "warn", "getImageData not available in mask context"],
    ["pixels cannot be written", () => (contexts = [imageCtx({ putImageData: undefined }), imageCtx()]), "warn", "putImageData not available in context"],
    ["the mask has no pixels yet", () => ((contexts = [imageCtx(), imageCtx({ getImageData: failing })]), (mask.current = { width: 0, height: 0 })), "error", "Error in cleanUnusedPixels processing:"],
  ];

  it.each(cases)("%s: reports it and returns the skin's canvas uncleaned", (_case, arrange, level, message) => {
    arrange();
    const image = contexts[0];
    const canvas = cleanUnusedPixels(skin, false, true);
    expect([canvas.width, canvas.height]).toEqual([64, 64]);
    expect((level === "warn" ? warn : error).mock.calls[0]?.[0]).toBe(message);
    expect(warn.mock.calls.length + error.mock.calls.length).toBe(1);
    if (image?.putImageData) expect(image.putImageData).not.toHaveBeenCalled();
  });

  it("cleans when every step works", () => {
    contexts = [workingContext(), workingContext()];
    const image = contexts[0];
    cleanUnusedPixels(skin, false, true);
    expect(image?.putImageData).toHaveBeenCalledTimes(1);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ["no size at all", {}, [64, 64]],
    ["a non-numeric width", { width: "64", height: 128 }, [64, 128]],
  ])("an image with %s gives an empty canvas", (_case, image, size) => {
    const canvas = cleanUnusedPixels(image as unknown as CanvasImageSource, true, false);
    expect([canvas.width, canvas.height]).toEqual(size);
    expect(warn).toHaveBeenCalledWith("Invalid image object for cleanUnusedPixels");
  });
});

describe("detectSkinType", () => {
  it.each([
    ["a slim model", { model: "slim" }, "Alex"],
    ["a slim geometry", { geometry: "geometry.humanoid.customSlim" }, "Alex"],
    ["a lower-case slim geometry", { geometry: "geometry.slim_hero" }, "Alex"],
    ["a classic geometry", { geometry: "geometry.humanoid.custom" }, "Steve"],
    ["raw bytes", { buffer: new ArrayBuffer(4) }, "Steve"],
  ])("answers from %s without looking at pixels", async (_case, description, expected) => {
    expect(await detectSkinType(description, true)).toBe(expected);
    expect(HTMLCanvasElement.prototype.getContext).not.toHaveBeenCalled();
  });

  it("takes an object without a size for a classic skin", async () => {
    expect(await detectSkinType({ model: "default" }, true)).toBe("Steve");
    expect(warn).toHaveBeenCalledWith("Invalid image object for canvas operations");
  });

  it.each([
    ["no context", () => (contexts = [null]), "Unable to get canvas context"],
    ["a failed draw", () => (contexts = [{ ...workingContext(), drawImage: failing }]), "Error drawing image to canvas:"],
    ["no pixel reading", () => (contexts = [{ ...workingContext(), getImageData: undefined }]), "getImageData not available in this context"],
    ["a failed pixel reading", () => (contexts = [{ ...workingContext(), getImageData: failing }]), "Error analyzing pixels:"],
  ])("falls back to a classic skin on %s", async (_case, arrange, message) => {
    arrange();
    expect(await detectSkinType(skin, true)).toBe("Steve");
    expect(warn.mock.calls[0]?.[0]).toBe(message);
  });

  it("gives Unknown when the object itself fails", async () => {
    const hostile = new Proxy({}, { get: failing });
    expect(await detectSkinType(hostile, true)).toBe("Unknown");
    expect(error.mock.calls[0]?.[0]).toBe("Error in detectSkinType:");
  });
});
