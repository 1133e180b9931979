// The panorama strip's scrolling, as numbers: where its middle is, where a pan puts it, and
// when the user has moved it away from the middle (which retires the panning hint).

/** The pan moves the strip this many times as far as the pointer, against the pointer. */
export const PAN_SPEED = 1.5;

/** The scroll offset that centres the image: (scroll width − visible width) / 2, never below 0. */
export function middleOffset(scrollWidth: number, clientWidth: number): number {
  return Math.max(0, (scrollWidth - clientWidth) / 2);
}

/** The scroll offset after the pointer has moved from `startX` to `x` while panning. */
export function panOffset(startScroll: number, startX: number, x: number): number {
  return startScroll - (x - startX) * PAN_SPEED;
}

/**
 * Whether `scrollLeft` lies away from the middle. Scroll offsets are whole pixels on some
 * engines, so a middle at half a pixel still counts as the middle.
 */
export function isAwayFromMiddle(scrollLeft: number, scrollWidth: number, clientWidth: number): boolean {
  return Math.abs(scrollLeft - middleOffset(scrollWidth, clientWidth)) > 1;
}
