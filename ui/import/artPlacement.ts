// Where imported art files must end up. The analysis names each art by its path from the
// "Marketing Art/" or "Store Art/" folder on (the project keeps its art in those two folders at
// the root of "out"), but the copy puts all of a source below one destination: an add-on folder
// whose art sits in "art/Marketing Art/" lands in "out/Content/art/Marketing Art/", where the
// art is not found and from where it would be packaged inside "Content/". After the copy, the
// files below an art folder inside the destination are moved to that folder at the root of
// "out", and the folders they came from are removed.
//
// Pure: paths are relative, "/"-separated; the destination is relative to "out" ("" for "out"
// itself, where only art folders below its root move).

export const ART_FOLDERS = ["Marketing Art", "Store Art"] as const;

export interface ArtMove {
  /** Relative to "out". */
  from: string;
  /** Relative to "out": the art folder at its root, then the file's path below the folder. */
  to: string;
}

export interface ArtPlacement {
  moves: ArtMove[];
  /** Folders relative to "out", deepest first, to remove once emptied by the moves. */
  emptied: string[];
}

/** The index of the first folder of `parts` (not its last part, the file) that is an art folder; -1 for none. */
export function artFolderIndex(parts: readonly string[]): number {
  return parts.findIndex((part, i) => i < parts.length - 1 && (ART_FOLDERS as readonly string[]).includes(part));
}

const withSlash = (folder: string) => (folder === "" || folder.endsWith("/") ? folder : `${folder}/`);

/**
 * The moves for the files copied below `destination` (`files` relative to it). A file moves
 * when one of its folders is an art folder (the first such folder decides) and that folder is
 * not already at the root of "out". Nothing moves for a path with an empty or "." / ".."
 * component.
 */
export function planArtPlacement(files: readonly string[], destination: string): ArtPlacement {
  const base = withSlash(destination);
  const moves: ArtMove[] = [];
  const emptied = new Set<string>();
  for (const file of files) {
    const parts = file.split("/");
    if (parts.some((part) => part === "" || part === "." || part === "..")) continue;
    const at = artFolderIndex(parts);
    // Already in its place: an art folder at the root of "out".
    if (at < 0 || (base === "" && at === 0)) continue;
    moves.push({ from: base + file, to: parts.slice(at).join("/") });
    // The art folder, then each folder above it up to the destination, deepest first.
    for (let depth = at + 1; depth > 0; depth--) emptied.add(base + parts.slice(0, depth).join("/"));
  }
  const ordered = [...emptied].sort((a, b) => b.split("/").length - a.split("/").length || a.localeCompare(b));
  return { moves, emptied: ordered };
}
