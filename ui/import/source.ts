// What the import reads from: an archive whose bytes stay on the host, or a folder. The analysis
// and the pack readers see only this interface, so they run the same over both and, in tests,
// over an in-memory table of entries.

/** The roles a pack archive is written for; each has its own file under "packs/". */
export type PackRole = "behaviorPack" | "resourcePack" | "world" | "dynamicWorld";

export interface ImportReadSource {
  readonly isFolder: boolean;
  /** The chosen archive or folder, absolute. */
  readonly basePath: string;
  /** Every entry path the source holds (an archive's entry names; a folder's files), "/"-separated. */
  readonly entries: readonly string[];
  /**
   * The text of the entry at `path` (relative to the archive root or the folder, "/"-separated).
   * `null` when an archive has no such entry; rejects when reading fails (for a folder, also
   * when the file is missing).
   */
  readText(path: string): Promise<string | null>;
  /**
   * The texts of many entries at once (a pack's ".lang" files), one per path in its order: the
   * text, `null` for a missing archive entry, or the Error reading that entry gave. Rejects only
   * when the source cannot be read at all.
   */
  readTexts(paths: readonly string[]): Promise<Array<string | null | Error>>;
  /** The same for bytes. */
  readBytes(path: string): Promise<Uint8Array | null>;
  /**
   * Writes the pack archive of the entries under "<packPath>/" (leaving out names that contain
   * one of `excluded`) for `role`, and answers its path; `null` for folder imports, which keep
   * no pack archive. Rejects when the archive cannot be written.
   */
  writePackArchive(packPath: string, excluded: readonly string[], role: PackRole): Promise<string | null>;
}
