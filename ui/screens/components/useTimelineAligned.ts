// Busy marks (the spinners, the progress sweep) move in steps, a dozen a second (see
// tailwind.config.js): without a GPU every frame the web view draws is painted and copied by
// both processes. Each mark's animation starts when the mark appears, so marks shown at
// different moments would step at different instants, and the web view would draw a frame for
// each: six spinners in the import dialog made six times the frames. Moved onto the document
// timeline's origin, every stepped mark steps at the same instants (their periods are multiples
// of one step) and they share one frame per step.
import { useLayoutEffect, useRef, type RefObject } from "react";

/** Puts the running animations of `element` on the timeline's origin; none outside a browser. */
function alignOnTimeline(element: Element | null): void {
  if (!element || typeof element.getAnimations !== "function") return;
  for (const animation of element.getAnimations()) animation.startTime = 0;
}

/** A ref whose element's animations start on the timeline's origin when it appears. */
export function useTimelineAligned<T extends Element>(): RefObject<T> {
  const ref = useRef<T>(null);
  useLayoutEffect(() => alignOnTimeline(ref.current), []);
  return ref;
}
