import { describe, expect, it } from "vitest";
import { boxFaces, layoutCoverage, skinLayoutBoxes } from "./skinLayout";
import { applyLayoutMask } from "./skinPixels";

const count = (coverage: Uint8Array) => coverage.reduce((sum, used) => sum + used, 0);
const used = (coverage: Uint8Array, size: number, x: number, y: number) => coverage[y * size + x] === 1;

describe("skin layout", () => {
  it.each([
    [false, 3264],
    [true, 3136],
  ])("slim=%s covers %i pixels at 64 × 64, with no two faces overlapping", (isSlim, expected) => {
    const faceArea = skinLayoutBoxes(isSlim)
      .flatMap(boxFaces)
      .reduce((sum, face) => sum + face.width * face.height, 0);
    expect(count(layoutCoverage(isSlim, 64))).toBe(expected);
    expect(faceArea).toBe(expected);
  });

  it.each([false, true])("slim=%s at 128 × 128 doubles every pixel into a 2 × 2 block", (isSlim) => {
    const small = layoutCoverage(isSlim, 64);
    const large = layoutCoverage(isSlim, 128);
    for (let y = 0; y < 128; y++) {
      for (let x = 0; x < 128; x++) {
        if (large[y * 128 + x] !== small[(y >> 1) * 64 + (x >> 1)]) throw new Error(`differs at ${x},${y}`);
      }
    }
    expect(count(large)).toBe(count(small) * 4);
  });

  it("leaves the corner of the head's row unused and uses the classic arm's fourth column only", () => {
    const classic = layoutCoverage(false, 64);
    const slim = layoutCoverage(true, 64);
    for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) expect(used(classic, 64, x, y)).toBe(false);
    for (let y = 20; y < 32; y++) {
      expect(used(classic, 64, 55, y)).toBe(true);
      expect(used(slim, 64, 55, y)).toBe(false);
    }
    expect(used(layoutCoverage(false, 128), 128, 111, 44)).toBe(true);
    expect(used(layoutCoverage(true, 128), 128, 111, 44)).toBe(false);
  });
});

/** RGBA of a fully painted image, every pixel opaque with a colour from its position. */
function paintedImage(size: number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(size * size * 4);
  for (let i = 0; i < size * size; i++) pixels.set([i % 251, (i >> 3) % 253, 7, 255], i * 4);
  return pixels;
}

function maskPixels(isSlim: boolean, size: number): Uint8ClampedArray {
  const mask = new Uint8ClampedArray(size * size * 4);
  layoutCoverage(isSlim, size).forEach((on, i) => on && mask.fill(255, i * 4, i * 4 + 4));
  return mask;
}

describe("applyLayoutMask", () => {
  it.each([
    [64, false],
    [64, true],
    [128, false],
    [128, true],
  ])("at %i × %i (slim=%s) keeps exactly the layout pixels, colours untouched", (size, isSlim) => {
    const original = paintedImage(size);
    const pixels = original.slice();
    applyLayoutMask(pixels, size, size, maskPixels(isSlim, size), size, size);
    const coverage = layoutCoverage(isSlim, size);
    for (let i = 0; i < size * size; i++) {
      const expected = coverage[i] ? original.subarray(i * 4, i * 4 + 4) : [...original.subarray(i * 4, i * 4 + 3), 0];
      if ([...pixels.subarray(i * 4, i * 4 + 4)].join() !== [...expected].join()) throw new Error(`pixel ${i}`);
    }
  });

  it.each([256, 512])("keeps every layout pixel of a %i-pixel skin by sampling the 128 mask", (size) => {
    const pixels = paintedImage(size);
    applyLayoutMask(pixels, size, size, maskPixels(false, 128), 128, 128);
    const expected = layoutCoverage(false, size);
    for (let i = 0; i < size * size; i++) {
      if ((pixels[i * 4 + 3] === 255) !== (expected[i] === 1)) throw new Error(`pixel ${i}`);
    }
  });

  it("treats image pixels beyond a smaller mask as unused", () => {
    const pixels = paintedImage(128);
    applyLayoutMask(pixels, 128, 128, maskPixels(false, 64), 64, 64);
    for (let i = 64 * 64; i < 128 * 128; i++) expect(pixels[i * 4 + 3]).toBe(0);
  });
});
