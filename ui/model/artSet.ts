// The project's art set as slots and lists, and the two ways its entries are rewritten: an
// entry replaced wherever it still stands, and the screenshots put favourites first. Pure, so
// the art actions and the packaging run share them.
import type { ArtEntry, ProjectArts } from "./types";

export type ArtSlot =
  | "keyArt"
  | "partnerArt"
  | "panorama"
  | "packIcon"
  | "worldIcon"
  | "resourcePackIcon"
  | "behaviorPackIcon"
  | "textureIcon";

export type ArtListType = "marketingArts" | "storeArts";

export type SingleArtKey = ArtSlot | "thumbnail";

export const SINGLE_ART_KEYS: readonly SingleArtKey[] = [
  "keyArt",
  "partnerArt",
  "panorama",
  "packIcon",
  "thumbnail",
  "worldIcon",
  "resourcePackIcon",
  "behaviorPackIcon",
  "textureIcon",
];

export type ArtPatch = Partial<Omit<ProjectArts, "customKeyArt" | "customPartnerArt" | "customPanorama">>;

/** Every entry of an art set, lists included. */
export function allArtEntries(arts: ProjectArts): ArtEntry[] {
  const singles = SINGLE_ART_KEYS.map((key) => arts[key]).filter((entry): entry is ArtEntry => !!entry);
  return [...singles, ...(arts.marketingArts ?? []), ...(arts.storeArts ?? [])];
}

/** Replaces, wherever they still are, the entries named in `replacements` by their new form. */
export function replaceEntries(arts: ProjectArts, replacements: ReadonlyMap<ArtEntry, ArtEntry>): ArtPatch {
  const patch: ArtPatch = {};
  for (const key of SINGLE_ART_KEYS) {
    const entry = arts[key];
    const replacement = entry ? replacements.get(entry) : undefined;
    if (replacement) patch[key] = replacement;
  }
  for (const key of ["marketingArts", "storeArts"] as const) {
    const list = arts[key] ?? [];
    if (list.some((entry) => replacements.has(entry))) {
      patch[key] = list.map((entry) => replacements.get(entry) ?? entry);
    }
  }
  return patch;
}

/** Favourites first, each group in its own order. */
export function favouritesFirst(list: readonly ArtEntry[]): ArtEntry[] {
  return [...list.filter((entry) => entry.favorite), ...list.filter((entry) => !entry.favorite)];
}
