import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

/** Stand-in image element: decodes (or fails) only when the test says so. */
class FakeImage {
  static created: FakeImage[] = [];
  static failing = new Set<string>();
  onload: (() => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  width = 0;
  height = 0;
  src = "";
  constructor() {
    FakeImage.created.push(this);
  }
  finish() {
    if (FakeImage.failing.has(this.src)) {
      this.onerror?.(new Error("404"));
      return;
    }
    this.width = this.height = this.src.includes("x64") ? 64 : 128;
    this.onload?.();
  }
}

const finishAll = () => FakeImage.created.splice(0).forEach((image) => image.finish());

beforeEach(() => {
  vi.resetModules();
  FakeImage.created = [];
  FakeImage.failing.clear();
  vi.stubGlobal("Image", FakeImage);
});

afterEach(() => vi.unstubAllGlobals());

describe("loadMasks", () => {
  it("publishes the masks only once decoded, and resolves after all four", async () => {
    const { loadMasks, getSkinMask } = await import("./skinMasks");
    let done = false;
    const loading = loadMasks().then(() => (done = true));
    expect(loadMasks()).toBe(loadMasks());
    expect(FakeImage.created.map((image) => image.src).sort()).toEqual([
      "/images/alex_x128.png",
      "/images/alex_x64.png",
      "/images/steve_x128.png",
      "/images/steve_x64.png",
    ]);
    expect(getSkinMask(false, true)).toBeUndefined();
    finishAll();
    await loading;
    expect(done).toBe(true);
    expect(getSkinMask(false, true)?.width).toBe(64);
    expect(getSkinMask(true, false)?.width).toBe(128);
    await loadMasks();
    expect(FakeImage.created).toHaveLength(0);
  });

  it("still resolves when a mask fails, and loads only the missing one next time", async () => {
    const { loadMasks, getSkinMask } = await import("./skinMasks");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    FakeImage.failing.add("/images/alex_x64.png");
    const first = loadMasks();
    finishAll();
    await first;
    expect(getSkinMask(true, true)).toBeUndefined();
    expect(error).toHaveBeenCalledTimes(1);

    FakeImage.failing.clear();
    const second = loadMasks();
    expect(FakeImage.created.map((image) => image.src)).toEqual(["/images/alex_x64.png"]);
    finishAll();
    await second;
    expect(getSkinMask(true, true)?.width).toBe(64);
  });
});
