import { readFileSync } from "node:fs";
import { PNG } from "pngjs";
import { describe, expect, it } from "vitest";
import { layoutCoverage } from "../packaging/skinLayout";
import { renderSkinAssets, type RgbaImage } from "./skinImages";

function decodePng(bytes: Buffer): RgbaImage {
  const png = PNG.sync.read(bytes);
  return { width: png.width, height: png.height, data: new Uint8Array(png.data) };
}

const committed = (name: string): RgbaImage =>
  decodePng(readFileSync(new URL(`../../assets/images/${name}`, import.meta.url)));

const opaqueCount = (image: RgbaImage) => {
  let n = 0;
  for (let i = 3; i < image.data.length; i += 4) if (image.data[i] === 255) n++;
  return n;
};

describe("built-in skin images", () => {
  it.each([...renderSkinAssets()])("committed %s matches what the generator makes", (name, generated) => {
    const file = committed(name);
    expect([file.width, file.height]).toEqual([generated.width, generated.height]);
    expect(Buffer.from(file.data).equals(Buffer.from(generated.data))).toBe(true);
  });

  it.each([
    ["steve_x64.png", 64, 3264],
    ["alex_x64.png", 64, 3136],
    ["steve_x128.png", 128, 3264 * 4],
    ["alex_x128.png", 128, 3136 * 4],
  ])("mask %s is %i pixels square with %i opaque pixels and nothing half-transparent", (name, size, opaque) => {
    const mask = committed(name);
    expect(mask.width).toBe(size);
    expect(opaqueCount(mask)).toBe(opaque);
    const alphas = new Set(mask.data.filter((_, i) => i % 4 === 3));
    expect([...alphas].sort()).toEqual([0, 255]);
  });

  it.each(["steve", "alex"])("the 128 mask of %s doubles its 64 mask into 2 × 2 blocks", (model) => {
    const small = committed(`${model}_x64.png`);
    const large = committed(`${model}_x128.png`);
    for (let y = 0; y < 128; y++) {
      for (let x = 0; x < 128; x++) {
        const a = large.data[(y * 128 + x) * 4 + 3];
        const b = small.data[((y >> 1) * 64 + (x >> 1)) * 4 + 3];
        if (a !== b) throw new Error(`${model} differs at ${x},${y}`);
      }
    }
  });

  it.each([
    ["steve_skin.png", false],
    ["alex_skin.png", true],
  ])("default skin %s is 64 × 64 and paints only its model's layout", (name, isSlim) => {
    const skin = committed(name);
    expect([skin.width, skin.height]).toEqual([64, 64]);
    const coverage = layoutCoverage(isSlim, 64);
    let painted = 0;
    for (let i = 0; i < 64 * 64; i++) {
      const alpha = skin.data[i * 4 + 3];
      if (alpha !== 0 && !coverage[i]) throw new Error(`${name} paints unused pixel ${i % 64},${i >> 6}`);
      if (alpha === 255) painted++;
    }
    // The base body is fully painted and the overlay layer, the other half, left empty.
    expect(painted).toBe(coverage.reduce((sum, used) => sum + used, 0) / 2);
    // The arm probe at (55, 22) tells the two models apart.
    expect(skin.data[(22 * 64 + 55) * 4 + 3]).toBe(isSlim ? 0 : 255);
  });
});
