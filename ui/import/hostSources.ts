// The two kinds of import source over the host: an archive whose bytes stay on the host (its
// entry list is kept, each entry is read on demand, pack archives are written host-side), and a
// folder read through the file service. The analysis and the readers see only ImportReadSource.
import { commands } from "../shell/commands";
import { readDirRecursive, readFile } from "../shell/fs";
import { join } from "../shell/path";
import { folderEntryPaths } from "./entryNames";
import type { ImportReadSource, PackRole } from "./source";

/** The archive being imported, as the store keeps it between the analysis and the import. */
export interface ImportedArchive {
  readonly path: string;
  /** Entry names in the archive's order, folders included. */
  readonly entries: readonly string[];
  /** The entry's bytes; rejects when it is missing or cannot be read. */
  read(name: string): Promise<Uint8Array>;
}

/** Opens the archive at `path` on the host; rejects when the host cannot read it. */
export async function openImportedArchive(path: string): Promise<ImportedArchive> {
  const entries = await commands.listArchiveEntries(path);
  if (!Array.isArray(entries) || entries.some((entry) => typeof entry !== "string")) {
    throw new Error(`The host answered no entry list for ${path}`);
  }
  const names = new Set(entries);
  return {
    path,
    entries,
    async read(name) {
      if (!names.has(name)) throw new MissingEntryError(name);
      return commands.readArchiveEntry(path, name);
    },
  };
}

export class MissingEntryError extends Error {
  constructor(readonly entry: string) {
    super(`Manifest file not found: ${entry}`);
  }
}

/** Where pack archives go for one import; null while no project folder is known (analysis). */
export interface PackArchiveTargets {
  /** The file the host writes for `role`. */
  staged(role: PackRole): string;
  /** The path the pack record keeps once the import commits the archives. */
  final(role: PackRole): string;
}

const decoder = new TextDecoder();

/** An archive as an ImportReadSource; missing entries read as null. */
export function archiveSource(archive: ImportedArchive, targets: PackArchiveTargets | null): ImportReadSource {
  const names = new Set(archive.entries);
  const readBytes = async (path: string) => (names.has(path) ? archive.read(path) : null);
  return {
    isFolder: false,
    basePath: archive.path,
    entries: archive.entries,
    readBytes,
    async readText(path) {
      const bytes = await readBytes(path);
      return bytes && decoder.decode(bytes);
    },
    async writePackArchive(packPath, excluded, role) {
      if (!targets) throw new Error("No project folder to write the pack archive into");
      const answer = await commands.writePackArchive({
        filePath: archive.path,
        packPath,
        excluded: [...excluded],
        targetPath: targets.staged(role),
      });
      if (answer !== true) throw new Error(`The pack archive of ${packPath || "the archive"} was not written`);
      return targets.final(role);
    },
  };
}

/** The files of a chosen folder, in the file service's order (depth first). */
export async function readDirRecursiveFiles(folderPath: string): Promise<string[]> {
  return folderEntryPaths(await readDirRecursive(folderPath));
}

/** A folder as an ImportReadSource; a missing file rejects, as the file service does. */
export function folderSource(folderPath: string, files: readonly string[]): ImportReadSource {
  const readBytes = (path: string) => readFile(join(folderPath, path));
  return {
    isFolder: true,
    basePath: folderPath,
    entries: files,
    readBytes,
    async readText(path) {
      return decoder.decode(await readBytes(path));
    },
    async writePackArchive() {
      return null;
    },
  };
}
