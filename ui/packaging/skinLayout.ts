// The game's skin texture layout: which pixels of a 64 × 64 (or doubled 128 × 128) skin the
// player model actually samples. Shared by the mask generator, the default-skin artwork and
// the tests, so the masks and the pixels we check against come from one table.

/** One body part: a box w × h × d whose faces are unfolded at (u, v) on the 64 × 64 grid. */
export interface SkinBox {
  readonly part: string;
  readonly u: number;
  readonly v: number;
  readonly w: number;
  readonly h: number;
  readonly d: number;
}

export type BoxFaceName = "top" | "bottom" | "right" | "front" | "left" | "back";

export interface SkinRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface BoxFace extends SkinRect {
  readonly face: BoxFaceName;
}

/** Side length of the base layout grid. */
export const SKIN_GRID = 64;

/** Arm width in pixels at 64 × 64: classic arms are 4 wide, slim arms 3. */
export function armWidth(isSlim: boolean): number {
  return isSlim ? 3 : 4;
}

/** The twelve boxes of the player model, base parts first, each followed by its overlay. */
export function skinLayoutBoxes(isSlim: boolean): readonly SkinBox[] {
  const a = armWidth(isSlim);
  return [
    { part: "head", u: 0, v: 0, w: 8, h: 8, d: 8 },
    { part: "hat", u: 32, v: 0, w: 8, h: 8, d: 8 },
    { part: "body", u: 16, v: 16, w: 8, h: 12, d: 4 },
    { part: "jacket", u: 16, v: 32, w: 8, h: 12, d: 4 },
    { part: "rightArm", u: 40, v: 16, w: a, h: 12, d: 4 },
    { part: "rightSleeve", u: 40, v: 32, w: a, h: 12, d: 4 },
    { part: "leftArm", u: 32, v: 48, w: a, h: 12, d: 4 },
    { part: "leftSleeve", u: 48, v: 48, w: a, h: 12, d: 4 },
    { part: "rightLeg", u: 0, v: 16, w: 4, h: 12, d: 4 },
    { part: "rightTrouser", u: 0, v: 32, w: 4, h: 12, d: 4 },
    { part: "leftLeg", u: 16, v: 48, w: 4, h: 12, d: 4 },
    { part: "leftTrouser", u: 0, v: 48, w: 4, h: 12, d: 4 },
  ];
}

/** The six faces of a box as rectangles on the 64 × 64 grid. */
export function boxFaces(box: SkinBox): readonly BoxFace[] {
  const { u, v, w, h, d } = box;
  return [
    { face: "top", x: u + d, y: v, width: w, height: d },
    { face: "bottom", x: u + d + w, y: v, width: w, height: d },
    { face: "right", x: u, y: v + d, width: d, height: h },
    { face: "front", x: u + d, y: v + d, width: w, height: h },
    { face: "left", x: u + d + w, y: v + d, width: d, height: h },
    { face: "back", x: u + 2 * d + w, y: v + d, width: w, height: h },
  ];
}

/**
 * Row-major coverage of the layout at `size` (a multiple of 64): 1 where the model uses the
 * pixel, 0 elsewhere. Larger sizes repeat each grid pixel into a (size / 64)² block.
 */
export function layoutCoverage(isSlim: boolean, size: number): Uint8Array {
  if (!Number.isInteger(size) || size < SKIN_GRID || size % SKIN_GRID !== 0) {
    throw new Error(`Skin layout size must be a multiple of ${SKIN_GRID}, got ${size}`);
  }
  const scale = size / SKIN_GRID;
  const coverage = new Uint8Array(size * size);
  for (const box of skinLayoutBoxes(isSlim)) {
    for (const face of boxFaces(box)) {
      for (let y = face.y * scale; y < (face.y + face.height) * scale; y++) {
        coverage.fill(1, y * size + face.x * scale, y * size + (face.x + face.width) * scale);
      }
    }
  }
  return coverage;
}

/** File names of the mask assets, served under "/images/". */
export function skinMaskFileName(isSlim: boolean, is64: boolean): string {
  return `${isSlim ? "alex" : "steve"}_x${is64 ? 64 : 128}.png`;
}
