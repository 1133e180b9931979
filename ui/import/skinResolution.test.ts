import { readFileSync } from "node:fs";
import { PNG } from "pngjs";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { error } from "../services/logger";
import { getSkinResolution } from "./skinResolution";

vi.mock("../services/logger");

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.clearAllMocks();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

const png = (width: number, height: number) => new Uint8Array(PNG.sync.write(new PNG({ width, height })));

const fixture = (path: string) => new Uint8Array(readFileSync(new URL(`../../testdata/fixtures/${path}`, import.meta.url)));

/** JPEG segments: marker byte and payload; the length field counts itself. */
function jpeg(...segments: Array<[number, number[]]>): Uint8Array {
  const bytes = [0xff, 0xd8];
  for (const [marker, payload] of segments) {
    const length = payload.length + 2;
    bytes.push(0xff, marker, length >> 8, length & 0xff, ...payload);
  }
  return new Uint8Array(bytes);
}
/** A start-of-frame payload: precision, height, width, one component. */
const frame = (width: number, height: number) => [8, height >> 8, height & 0xff, width >> 8, width & 0xff, 1, 1, 0x11, 0];

describe("getSkinResolution", () => {
  it.each([
    ["a 64×32 PNG (the old layout)", png(64, 32), "64x64"],
    ["a 128×128 PNG", png(128, 128), "128x128"],
    ["a 1024-wide PNG", png(1024, 1024), "1024x1024"],
    ["a 96-wide PNG", png(96, 96), null],
    ["a real skin", fixture("skin-pack-good/steve_skin.png"), "64x64"],
    ["a real JPEG, past its APP and table segments", fixture("addon-folder/art/Store Art/aopmoremobs_packicon.jpg"), "256x256"],
    [
      "a progressive JPEG whose Huffman table (C4) comes first",
      jpeg([0xe0, [0x4a, 0x46, 0x49, 0x46, 0]], [0xc4, [0, 1, 2, 3]], [0xc2, frame(512, 256)]),
      "512x512",
    ],
    ["a JPEG whose width is not a skin width", jpeg([0xc0, frame(300, 300)]), null],
    ["neither PNG nor JPEG", new TextEncoder().encode("GIF89a...................."), null],
  ])("%s", (_, bytes, expected) => {
    expect(getSkinResolution(bytes)).toBe(expected);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it.each([
    ["a PNG cut off before its width", png(64, 64).slice(0, 18)],
    ["a JPEG cut off inside its frame header", jpeg([0xe0, [1, 2, 3]], [0xc0, frame(64, 64)]).slice(0, 16)],
  ])("%s gives null and is reported on the console", (_, bytes) => {
    expect(getSkinResolution(bytes)).toBeNull();
    expect(consoleError).toHaveBeenCalledWith("Error detecting skin resolution", expect.any(RangeError));
  });

  it("logs a missing file", () => {
    expect(getSkinResolution(null)).toBeNull();
    expect(error).toHaveBeenCalledWith("[ERROR] [importer] [getSkinResolution] → Skin texture file not found");
  });
});
