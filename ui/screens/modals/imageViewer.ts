// The image viewer's state as numbers: which picture of the list shows, and where the zoom
// centres. Kept apart from the dialog so the rules can be checked without a page.

export const ZOOM = 2;
/** The zoom centre goes no lower than this, in percent of the picture's height. */
const MAX_ORIGIN_DOWN = 80;

/** The pictures to page through: the list when there is one, else the single picture. */
export function viewerList(imageSrc: string | undefined, list: readonly string[] | undefined): string[] {
  if (list?.length) return [...list];
  return imageSrc ? [imageSrc] : [];
}

/** Where the viewer opens: the list entry equal to the picture, else the first. */
export function startIndex(imageSrc: string | undefined, list: readonly string[]): number {
  const at = imageSrc === undefined ? -1 : list.indexOf(imageSrc);
  return at < 0 ? 0 : at;
}

/** The index after stepping by `step`, stopping at the ends of a list of `count`. */
export function stepIndex(index: number, step: number, count: number): number {
  return Math.min(Math.max(index + step, 0), Math.max(count - 1, 0));
}

export interface ZoomOrigin {
  x: number;
  y: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/** The pointer's place in the picture's box, in percent: up to 100 across and 80 down. */
export function zoomOrigin(
  pointer: { clientX: number; clientY: number },
  box: { left: number; top: number; width: number; height: number },
): ZoomOrigin {
  const x = box.width > 0 ? ((pointer.clientX - box.left) / box.width) * 100 : 50;
  const y = box.height > 0 ? ((pointer.clientY - box.top) / box.height) * 100 : 50;
  return { x: clamp(x, 0, 100), y: clamp(y, 0, MAX_ORIGIN_DOWN) };
}
