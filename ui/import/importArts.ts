// The art set an imported project starts with, made from the paths an analysis found. Entries
// hold paths only; the images are loaded once the content has been copied into "out".
//
// Marketing screenshots named with a trailing number ("Shot_3.png") are put in that order, and
// those numbered 0 to 9 are the favourites, the ones the submission shows first.
import { emptyArts } from "../model/templates";
import type { ArtEntry, PackAnalysis, ProjectArts } from "../model/types";

/** A found art as an entry: the path, shown through the same path, no image loaded yet. */
const entryAt = (path: string): ArtEntry => ({ path, virtual_path: path, url_blob_path: "", file: null });

const artEntry = (found: Pick<ArtEntry, "path"> | null | undefined): ArtEntry | null =>
  found ? entryAt(found.path) : null;

/** A found icon as the analysis recorded it, copied so the project shares nothing with it. */
const iconEntry = (found: ArtEntry | null | undefined): ArtEntry | null => (found ? { ...found } : null);

/** The number just before the file name's extension ("Shot_10.png" gives 10), or null. */
export function trailingNumber(path: string): number | null {
  const fileName = path.slice(path.lastIndexOf("/") + 1);
  const match = /(\d+)\.[^.]+$/.exec(fileName);
  return match ? Number(match[1]) : null;
}

/**
 * Marketing screenshots as entries: numbered ones first in their numbers' order, then the others
 * in their own order; favourites are those numbered 0 to 9.
 */
export function marketingArtEntries(found: readonly Pick<ArtEntry, "path">[]): ArtEntry[] {
  const numbered: Array<{ entry: ArtEntry; number: number }> = [];
  const others: ArtEntry[] = [];
  for (const art of found) {
    const number = trailingNumber(art.path);
    const entry = { ...entryAt(art.path), favorite: number !== null && number <= 9 };
    if (number === null) others.push(entry);
    else numbered.push({ entry, number });
  }
  // Array.prototype.sort is stable, so equal numbers keep their listing order.
  numbered.sort((a, b) => a.number - b.number);
  return [...numbered.map((item) => item.entry), ...others];
}

/** The art set of a project built from `analysis`. */
export function artSetFromAnalysis(analysis: PackAnalysis): ProjectArts {
  const found = analysis.arts;
  return {
    ...emptyArts(),
    keyArt: artEntry(found.keyArt),
    partnerArt: artEntry(found.partnerArt),
    panorama: artEntry(found.panorama),
    packIcon: artEntry(found.packIcon),
    thumbnail: artEntry(found.thumbnail),
    marketingArts: marketingArtEntries(found.marketingArts ?? []),
    storeArts: (found.storeArts ?? []).map((art) => entryAt(art.path)),
    worldIcon: iconEntry(analysis.worldPackFilePaths?.world_icon),
    resourcePackIcon: iconEntry(analysis.resourcePack?.packIcon),
    behaviorPackIcon: iconEntry(analysis.behaviorPack?.packIcon),
    textureIcon: iconEntry(found.textureIcon),
  };
}
