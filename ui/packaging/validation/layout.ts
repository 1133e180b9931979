// Layout measure of the skin screen: the width of its 3D skin viewer.

/** The smaller of a fifth of the window and half of what the side panels leave, plus 30. */
export function getWidth(windowWidth: number = typeof window !== "undefined" ? window.innerWidth : 0): number {
  const byWindow = 0.202 * windowWidth;
  const bySpace = (windowWidth - 2 * 0.01 * windowWidth - 2 * 0.15 * windowWidth) / 2;
  return Math.min(byWindow, bySpace) + 30;
}
