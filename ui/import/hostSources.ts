// The two kinds of import source over the host: an archive whose bytes stay on the host (its
// entry list is kept, each entry is read on demand, pack archives are written host-side), and a
// folder read through the file service. The analysis and the readers see only ImportReadSource.
import { type BatchRead, readInBatches } from "../shell/batchAnswer";
import { commands } from "../shell/commands";
import { readFile, readFiles } from "../shell/fs";
import { join } from "../shell/path";
import type { ImportReadSource, PackRole } from "./source";

/** The archive being imported, as the store keeps it between the analysis and the import. */
export interface ImportedArchive {
  readonly path: string;
  /** Entry names in the archive's order, folders included. */
  readonly entries: readonly string[];
  /** Whether the archive lists `name` (one index of a world's thousands of names, shared by every reader). */
  has(name: string): boolean;
  /** The entry's bytes; rejects when it is missing or cannot be read. */
  read(name: string): Promise<Uint8Array>;
  /** Many entries in a few host calls, one read per name in its order. */
  readMany(names: readonly string[]): Promise<BatchRead[]>;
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
    has: (name) => names.has(name),
    async read(name) {
      if (!names.has(name)) throw new MissingEntryError(name);
      return commands.readArchiveEntry(path, name);
    },
    readMany: (wanted) => readInBatches(wanted, (batch) => commands.readArchiveEntries(path, batch)),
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

/** A batch read as ImportReadSource.readTexts answers it. */
const asText = (read: BatchRead): string | null | Error =>
  read.kind === "bytes" ? decoder.decode(read.bytes) : read.kind === "missing" ? null : new Error(read.reason);

/** An archive as an ImportReadSource; missing entries read as null. */
export function archiveSource(archive: ImportedArchive, targets: PackArchiveTargets | null): ImportReadSource {
  const readBytes = async (path: string) => (archive.has(path) ? archive.read(path) : null);
  return {
    isFolder: false,
    basePath: archive.path,
    entries: archive.entries,
    readBytes,
    async readText(path) {
      const bytes = await readBytes(path);
      return bytes && decoder.decode(bytes);
    },
    async readTexts(paths) {
      // Names the listing lacks are missing without asking the host.
      const listed = paths.filter((path) => archive.has(path));
      const reads = new Map<string, BatchRead>();
      (await archive.readMany(listed)).forEach((read, index) => reads.set(listed[index], read));
      return paths.map((path) => {
        const read = reads.get(path);
        return read ? asText(read) : null;
      });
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
    async readTexts(paths) {
      const full = paths.map((path) => join(folderPath, path));
      return (await readInBatches(full, (batch) => readFiles(batch))).map(asText);
    },
    async writePackArchive() {
      return null;
    },
  };
}

/**
 * `source`, answering the texts in `known` without asking it; with `remember`, the texts it
 * reads are added to `known`. The analysis remembers what it read (the manifests, the lists of
 * languages), and the readers of the same import take those texts from it instead of asking a
 * host that is busy extracting the content again: what they read is what the analysis saw.
 */
export function withKnownTexts(source: ImportReadSource, known: Map<string, string>, remember: boolean): ImportReadSource {
  return {
    isFolder: source.isFolder,
    basePath: source.basePath,
    entries: source.entries,
    readBytes: (path) => source.readBytes(path),
    writePackArchive: (packPath, excluded, role) => source.writePackArchive(packPath, excluded, role),
    async readText(path) {
      const text = known.get(path);
      if (text !== undefined) return text;
      const read = await source.readText(path);
      if (remember && read !== null) known.set(path, read);
      return read;
    },
    async readTexts(paths) {
      const asked = paths.filter((path) => !known.has(path));
      const read = new Map<string, string | null | Error>();
      if (asked.length > 0) (await source.readTexts(asked)).forEach((text, index) => read.set(asked[index], text));
      return paths.map((path) => {
        const text = known.get(path);
        if (text !== undefined) return text;
        const answer = read.get(path) ?? null;
        if (remember && typeof answer === "string") known.set(path, answer);
        return answer;
      });
    },
  };
}
