// The order of the marketing screenshots and of the store art made from them.
//
// Packaging writes the screenshots favourites first ("{name}_MarketingScreenshot_{i}") and the
// store arts in their list order ("{name}_screenshot_{i}"), and afterwards keeps the screenshot
// list in that favourites-first order. So that what the art screen shows is what gets written,
// the list the screen edits is kept favourites first at all times, and every screenshot moves
// together with the store art at its index: then screenshot i, its store art i and the files
// written for both carry the same number, before packaging and after it. A screenshot that is
// favourited joins the end of the favourites; one that is unfavourited leads the others; a
// drag across that boundary ends at the boundary.
//
// Pure: the art actions apply these to the project, the screen to its working copy.
import type { ArtEntry } from "../../model/types";

export const MAX_FAVOURITE_SCREENSHOTS = 10;

type Marked = Pick<ArtEntry, "favorite">;

/** `items` with the favourites first, each group in its own order. */
export function favouritesFirstOf<T extends Marked>(items: readonly T[]): T[] {
  return [...items.filter((item) => item.favorite), ...items.filter((item) => !item.favorite)];
}

/** `items` with the one at `from` moved to `to`, favourites kept first; an index outside changes nothing. */
export function moveScreenshotIn<T extends Marked>(items: readonly T[], from: number, to: number): T[] {
  if (!items[from] || to < 0 || to >= items.length || from === to) return [...items];
  const moved = [...items];
  const [item] = moved.splice(from, 1);
  moved.splice(to, 0, item);
  return favouritesFirstOf(moved);
}

/**
 * `items` with the favourite mark at `index` flipped by `flip`, favourites kept first; an index
 * outside changes nothing.
 */
export function toggleFavouriteIn<T extends Marked>(items: readonly T[], index: number, flip: (item: T) => T): T[] {
  if (!items[index]) return [...items];
  return favouritesFirstOf(items.map((item, i) => (i === index ? flip(item) : item)));
}

/** Whether the screenshot at `index` may become a favourite: at most 10 are. Unfavouriting always may. */
export function mayToggleFavourite(items: readonly Marked[], index: number): boolean {
  const item = items[index];
  if (!item) return false;
  if (item.favorite) return true;
  return items.filter((entry) => entry.favorite).length < MAX_FAVOURITE_SCREENSHOTS;
}

/** A screenshot and the store art at the same index, moved as one. */
export interface ScreenshotPair extends Marked {
  shot: ArtEntry;
  storeArt: ArtEntry | undefined;
}

export interface ScreenshotLists {
  marketingArts: ArtEntry[];
  storeArts: ArtEntry[];
}

/** The lists as pairs; store arts beyond the last screenshot (an import can bring them) stay apart. */
export function pairScreenshots({ marketingArts, storeArts }: ScreenshotLists): {
  pairs: ScreenshotPair[];
  unpaired: ArtEntry[];
} {
  return {
    pairs: marketingArts.map((shot, i) => ({ shot, storeArt: storeArts[i], favorite: shot.favorite })),
    unpaired: storeArts.slice(marketingArts.length),
  };
}

/** The lists again, the unpaired store arts after the paired ones. */
export function unpairScreenshots(pairs: readonly ScreenshotPair[], unpaired: readonly ArtEntry[]): ScreenshotLists {
  return {
    marketingArts: pairs.map((pair) => pair.shot),
    storeArts: [...pairs.flatMap((pair) => (pair.storeArt ? [pair.storeArt] : [])), ...unpaired],
  };
}

/** Applies a change of order to both lists in step. */
export function arrangeScreenshots(
  lists: ScreenshotLists,
  change: (pairs: ScreenshotPair[]) => ScreenshotPair[],
): ScreenshotLists {
  const { pairs, unpaired } = pairScreenshots(lists);
  return unpairScreenshots(change(pairs), unpaired);
}

/** Flips a pair's favourite mark on its screenshot. */
export function flipPair(pair: ScreenshotPair): ScreenshotPair {
  const favorite = !pair.shot.favorite;
  return { ...pair, favorite, shot: { ...pair.shot, favorite } };
}
