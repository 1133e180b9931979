// Names of the art set's slots and lists, as the art actions take them.
export {
  allArtEntries,
  SINGLE_ART_KEYS,
  type ArtListType,
  type ArtPatch,
  type ArtSlot,
  type SingleArtKey,
} from "../../model/artSet";

/** A file input's change event (source "form") or a list of files (any other source). */
export type ArtFilesInput =
  | { target: { files: FileList | File[] | null }; preventDefault?: () => void }
  | FileList
  | File[];
