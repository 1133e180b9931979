// The home screen's idle motion of its background shapes, as pure functions of time.
//
// Each shape drifts a few pixels and back over several seconds. Driven at the display's frame
// rate, the web view composites the window on every frame it can: on a machine without a GPU
// (software GL) that kept well over a core busy for as long as the home screen was shown. The
// motion moves at most about half a pixel in a tenth of a second, so it is stepped ten times a
// second, which looks the same and costs about a quarter less there.

/** Time between two steps of the idle motion. */
export const IDLE_STEP_MS = 100;

/** x offset, y offset (px) and duration (s) of one loop: 0 → offset → 0. */
export type IdleLoop = readonly [number, number, number];

// Ease-in-out as a cubic Bézier curve through (0, 0), (0.42, 0), (0.58, 1), (1, 1).
const X1 = 0.42;
const X2 = 0.58;
const bezier = (t: number, p1: number, p2: number) => 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;

/** Ease-in-out of `progress` (0..1): the curve's y where its x is `progress`. */
export function easeInOut(progress: number): number {
  if (progress <= 0) return 0;
  if (progress >= 1) return 1;
  // x(t) rises monotonically on [0, 1]: bisection finds t to well below a pixel's worth.
  let low = 0;
  let high = 1;
  for (let i = 0; i < 30; i++) {
    const mid = (low + high) / 2;
    if (bezier(mid, X1, X2) < progress) low = mid;
    else high = mid;
  }
  return bezier((low + high) / 2, 0, 1);
}

/** The offset (px) of a shape looping `loop`, `seconds` after the motion started. */
export function idleOffset(seconds: number, [x, y, duration]: IdleLoop): { x: number; y: number } {
  const phase = (((seconds / duration) % 1) + 1) % 1; // 0..1 through one loop
  // Out to the offset in the first half, back in the second, each half eased.
  const reach = phase < 0.5 ? easeInOut(phase * 2) : 1 - easeInOut((phase - 0.5) * 2);
  return { x: x * reach, y: y * reach };
}
