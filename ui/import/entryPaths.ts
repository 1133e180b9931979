// Where the pack readers read from. The analysis records every path with the archive's or
// folder's top folder ("pathToReplace") cut off; the readers put it back before each read.
//
// The paths come from archive entry names, so they are untrusted: a hostile path (absolute, or
// with a ".." component) is refused before it reaches the source, where a folder import would
// join it to the chosen folder, or the host, which would write a pack archive of it.
import { isHostileEntry } from "./entryNames";
import type { ImportReadSource } from "./source";

const withoutTrailingSlash = (path: string) => path.replace(/\/+$/, "");

/**
 * The path to read for the analysed `path`. Without a `pathToReplace` the path stands; without a
 * path, `pathToReplace` is the answer. When the imported file or folder path `base` already
 * contains `pathToReplace`, the path stands as well; otherwise `pathToReplace` is put in front.
 */
export function unsanitizedPath(
  path: string | null | undefined,
  base: string,
  pathToReplace: string | null | undefined,
): string {
  if (!pathToReplace) return path ?? "";
  if (!path) return pathToReplace;
  const prefix = withoutTrailingSlash(pathToReplace);
  if (withoutTrailingSlash(base).includes(prefix)) return path;
  console.error("[ERROR] [unsanitizedPath] → Sanitized path does not include path to replace");
  return `${prefix}/${path.replace(/^\/+/, "")}`;
}

/** An entry path that would leave the archive root or the chosen folder. */
export class UnsafeEntryPathError extends Error {
  constructor(readonly path: string) {
    super(`Refusing an entry path outside the imported content: ${path}`);
  }
}

/** `path` itself; throws UnsafeEntryPathError when it would leave the imported content. */
export function safeEntryPath(path: string): string {
  if (isHostileEntry(path)) throw new UnsafeEntryPathError(path);
  return path;
}

/** The entry's text; null for a missing archive entry; rejects on failure or an unsafe path. */
export async function readEntryText(source: ImportReadSource, path: string): Promise<string | null> {
  return source.readText(safeEntryPath(path));
}

const entrySets = new WeakMap<ImportReadSource, Set<string>>();

function entrySet(source: ImportReadSource): Set<string> {
  let set = entrySets.get(source);
  if (!set) {
    set = new Set(source.entries);
    entrySets.set(source, set);
  }
  return set;
}

const holdsFolder = (source: ImportReadSource, folder: string) =>
  folder === "" || source.entries.some((entry) => entry.startsWith(`${folder}/`));

/**
 * The ways an analysed path may name an entry, most likely first: as `unsanitizedPath` restores
 * it; with the top folder put back (the base path may merely contain the folder's name, as
 * "MyPack.zip" contains "MyPack"); as it stands; with a prefix the analysis made up ("Content/",
 * or the pack folder it files a flat pack under) taken off again.
 */
function candidates(path: string, base: string, pathToReplace: string | null | undefined): string[] {
  const list = [unsanitizedPath(path, base, pathToReplace)];
  const prefix = pathToReplace ? `${withoutTrailingSlash(pathToReplace)}/` : "";
  if (prefix) list.push(path.startsWith(prefix) ? path.slice(prefix.length) : prefix + path);
  list.push(path);
  if (path.startsWith("Content/")) list.push(path.slice("Content/".length));
  return list;
}

/**
 * The entry the source holds for an analysed path: the first of the candidates above that names
 * an entry, else the restored path (which then reads as missing). Refuses hostile paths.
 */
export function entryPathFor(
  source: ImportReadSource,
  path: string,
  pathToReplace: string | null | undefined,
): string {
  const all = candidates(path, source.basePath, pathToReplace);
  const entries = entrySet(source);
  return safeEntryPath(all.find((candidate) => entries.has(candidate)) ?? all[0]!);
}

/**
 * The pack's folder for `writePackArchive`, without a trailing "/" ("" for the whole archive):
 * the folder that holds the pack's manifest as the source names it, or else the analysed pack
 * folder restored the same way.
 */
export function packArchiveFolder(
  source: ImportReadSource,
  manifestPath: string,
  packPath: string,
  pathToReplace: string | null,
): string {
  if (manifestPath) {
    const manifest = entryPathFor(source, manifestPath, pathToReplace);
    if (entrySet(source).has(manifest)) {
      const slash = manifest.lastIndexOf("/");
      return slash < 0 ? "" : manifest.slice(0, slash);
    }
  }
  if (!packPath) return "";
  const folders = candidates(withoutTrailingSlash(packPath), source.basePath, pathToReplace).map(withoutTrailingSlash);
  return safeEntryPath(folders.find((folder) => holdsFolder(source, folder)) ?? folders[0]!);
}
