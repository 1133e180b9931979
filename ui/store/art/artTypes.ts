// Names of the art set's slots and lists, as the art actions take them.
import type { ArtEntry, ProjectArts } from "../../model/types";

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

/** A file input's change event (source "form") or a list of files (any other source). */
export type ArtFilesInput =
  | { target: { files: FileList | File[] | null }; preventDefault?: () => void }
  | FileList
  | File[];

export type ArtPatch = Partial<Omit<ProjectArts, "customKeyArt" | "customPartnerArt" | "customPanorama">>;

/** Every entry of an art set, lists included. */
export function allArtEntries(arts: ProjectArts): ArtEntry[] {
  const singles = SINGLE_ART_KEYS.map((key) => arts[key]).filter((entry): entry is ArtEntry => !!entry);
  return [...singles, ...(arts.marketingArts ?? []), ...(arts.storeArts ?? [])];
}
