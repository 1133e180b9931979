// The pack readers: each turns one analysed component of an import (behavior, resource, skin,
// world or dynamic world pack) into its pack record, reading through an ImportReadSource so the
// same code serves archives and folders.
//
// Missing or broken manifests and ".lang" files never fail a reader (defaults, skipped files);
// a reader fails only when its pack archive cannot be written or a skin pack has no skins. For
// archive imports the host writes each pack's own archive once, into the project's "packs/"
// folder, and the record keeps its path; the archive's bytes never pass through the page.
import { ImportType } from "../model/enums";
import { getDefaultLangIndex } from "../model/texts";
import type {
  AnalysedPackPaths,
  PackManifest,
  PackRecord,
  PackText,
  SkinPackPaths,
  SkinPackRecord,
  SkinsJson,
  SkinsJsonSkin,
  WorldPackFilePaths,
} from "../model/types";
import { error as logError, info } from "../services/logger";
import { getUUIDs } from "../services/uuids";
import { entryPathFor, packArchiveFolder, readEntryText } from "./entryPaths";
import { readTextFiles } from "./langFiles";
import { readManifest, type ManifestKind, type UuidSource } from "./manifests";
import type { ImportReadSource, PackRole } from "./source";
import { isRecord } from "../model/records";

export { unsanitizedPath } from "./entryPaths";

/** Result of reading one component. */
export interface ImportResult<T> {
  response: T | null;
  error: boolean;
  error_message: string;
}

export interface ReaderOptions {
  /** Fresh UUIDs for the manifest's gaps; the UUID service by default. */
  uuids?: UuidSource;
}

/**
 * What a world archive leaves out: its behavior and resource packs are imported as packs of
 * their own. A dynamic world also leaves out its saved game ("db/").
 */
export const WORLD_EXCLUDED: readonly string[] = ["resource_packs/", "behavior_packs/"];
export const DYNAMIC_WORLD_EXCLUDED: readonly string[] = ["db/", "behavior_packs/", "resource_packs/"];

/** The analysed `path` as the source names it; "" stays "" (nothing found, nothing to read). */
const restored = (source: ImportReadSource, path: string, pathToReplace: string | null) =>
  path ? entryPathFor(source, path, pathToReplace) : "";

const importTypeOf = (source: ImportReadSource) => (source.isFolder ? ImportType.FOLDER : ImportType.FILE);

/** Host rejections are plain strings; anything else without a message is an unknown error. */
function failureMessage(err: unknown): string {
  if (err instanceof Error && err.message) return err.message;
  if (typeof err === "string" && err) return err;
  return "Unknown error";
}

async function guarded<T>(failureLog: string, read: () => Promise<T>): Promise<ImportResult<T>> {
  try {
    return { response: await read(), error: false, error_message: "" };
  } catch (err) {
    void logError(failureLog, err);
    return { response: null, error: true, error_message: failureMessage(err) };
  }
}

interface PackReading {
  source: ImportReadSource;
  manifestPath: string;
  textFiles: readonly string[];
  languagesJson: string;
  packPath: string;
  pathToReplace: string | null;
  kind: ManifestKind;
  role: PackRole;
  excluded: readonly string[];
  logFolderReads: boolean;
  uuids: UuidSource;
}

interface PackContent {
  manifest: PackManifest;
  texts: PackText[];
  importType: ImportType;
  defaultLangIndex: number;
  packArchivePath?: string;
}

/**
 * Manifest and texts, and (archive imports only) the pack's own archive, which the host writes
 * meanwhile: the pack fails when the archive fails. The three are asked for at once; none
 * depends on another, and each is a round trip to a host that is busy extracting the content.
 */
async function readPack(reading: PackReading): Promise<PackContent> {
  const { source, pathToReplace } = reading;
  const archive = source.isFolder
    ? Promise.resolve(null)
    : source.writePackArchive(
        packArchiveFolder(source, reading.manifestPath, reading.packPath, pathToReplace),
        reading.excluded,
        reading.role,
      );
  // Awaited below; until then a rejection must not count as unhandled.
  archive.catch(() => undefined);
  const [manifest, texts] = await Promise.all([
    readManifest(source, restored(source, reading.manifestPath, pathToReplace), reading.kind, reading.uuids),
    readTextFiles(source, reading.textFiles, {
      languagesJson: reading.languagesJson,
      pathToReplace,
      logFolderReads: reading.logFolderReads,
    }),
  ]);
  const content: PackContent = {
    manifest,
    texts,
    importType: importTypeOf(source),
    defaultLangIndex: getDefaultLangIndex(texts),
  };
  const archivePath = await archive;
  if (archivePath) content.packArchivePath = archivePath;
  return content;
}

const packRecord = (content: PackContent, filePath: string, extra: Partial<PackRecord> = {}): PackRecord => ({
  file: null,
  filePath,
  ...content,
  ...extra,
});

const analysedPackReading = (
  source: ImportReadSource,
  paths: AnalysedPackPaths,
  pathToReplace: string | null,
  kind: "behaviorPack" | "resourcePack",
  options: ReaderOptions,
): PackReading => ({
  source,
  manifestPath: paths.manifest,
  textFiles: paths.textFiles,
  languagesJson: paths.langJson,
  packPath: paths.path,
  pathToReplace,
  kind,
  role: kind,
  excluded: [],
  logFolderReads: true,
  uuids: options.uuids ?? getUUIDs,
});

export function importBehaviorPack(
  source: ImportReadSource,
  paths: AnalysedPackPaths,
  pathToReplace: string | null,
  options: ReaderOptions = {},
): Promise<ImportResult<PackRecord>> {
  return guarded("[ERROR] [importer] [importBehaviorPack] → Error importing behavior pack", async () => {
    const content = await readPack(analysedPackReading(source, paths, pathToReplace, "behaviorPack", options));
    return packRecord(content, paths.path, { folderName: paths.folderName });
  });
}

export function importResourcePack(
  source: ImportReadSource,
  paths: AnalysedPackPaths,
  pathToReplace: string | null,
  options: ReaderOptions = {},
): Promise<ImportResult<PackRecord>> {
  return guarded("[ERROR] [importer] [importResourcePack] → Error importing resource pack", async () => {
    void info("|IMPORT| Importing Resource Pack 1");
    const content = await readPack(analysedPackReading(source, paths, pathToReplace, "resourcePack", options));
    return packRecord(content, paths.path, {
      folderName: paths.folderName,
      packName: paths.folderName || "DefaultTexturePack",
    });
  });
}

const worldReading = (
  source: ImportReadSource,
  paths: WorldPackFilePaths,
  pathToReplace: string | null,
  dynamic: boolean,
  options: ReaderOptions,
): PackReading => ({
  source,
  manifestPath: paths.manifest,
  textFiles: paths.textFiles,
  languagesJson: paths.textJson,
  packPath: paths.path,
  pathToReplace,
  kind: dynamic ? "dynamicWorld" : "world",
  role: dynamic ? "dynamicWorld" : "world",
  excluded: dynamic ? DYNAMIC_WORLD_EXCLUDED : WORLD_EXCLUDED,
  logFolderReads: false,
  uuids: options.uuids ?? getUUIDs,
});

/** The world template record; its behavior and resource packs are read by their own readers. */
export function importWorldPack(
  source: ImportReadSource,
  paths: WorldPackFilePaths,
  pathToReplace: string | null,
  options: ReaderOptions = {},
): Promise<ImportResult<PackRecord>> {
  return guarded("[ERROR] [importer] [importWorldPack] → Error importing world pack", async () => {
    void info("Reading World text files...");
    if (source.isFolder) {
      void info("Reading world manifest file ", restored(source, paths.manifest, pathToReplace));
    }
    const content = await readPack(worldReading(source, paths, pathToReplace, false, options));
    return packRecord(content, paths.path);
  });
}

/** A world whose manifest allows a random seed; its saved game ("db/") is not kept. */
export function importDynamicWorldPack(
  source: ImportReadSource,
  paths: WorldPackFilePaths,
  pathToReplace: string | null,
  options: ReaderOptions = {},
): Promise<ImportResult<PackRecord>> {
  return guarded("[importing] [importDynamicWorldPack] → Error importing dynamic world pack", async () => {
    const content = await readPack(worldReading(source, paths, pathToReplace, true, options));
    return packRecord(content, paths.path);
  });
}

const EMPTY_SKINS_JSON = (): SkinsJson => ({ localization_name: "", serialize_name: "", skins: [] });


/** The parsed "skins.json"; entries that are not objects are dropped, missing names are empty. */
export function parseSkinsJson(text: string): SkinsJson {
  const parsed: unknown = JSON.parse(text);
  if (!isRecord(parsed)) return EMPTY_SKINS_JSON();
  const stringOrEmpty = (value: unknown) => (typeof value === "string" ? value : "");
  return {
    ...parsed,
    localization_name: stringOrEmpty(parsed.localization_name),
    serialize_name: stringOrEmpty(parsed.serialize_name),
    skins: Array.isArray(parsed.skins) ? (parsed.skins.filter(isRecord) as unknown as SkinsJsonSkin[]) : [],
  };
}

async function readSkinsJson(source: ImportReadSource, path: string): Promise<SkinsJson> {
  try {
    const text = path ? await readEntryText(source, path) : null;
    return text === null ? EMPTY_SKINS_JSON() : parseSkinsJson(text);
  } catch {
    return EMPTY_SKINS_JSON();
  }
}

/** The skin pack record; its skin images are loaded once the content lies in "out". */
export function importSkinPack(
  source: ImportReadSource,
  paths: SkinPackPaths,
  pathToReplace: string | null,
  options: ReaderOptions = {},
): Promise<ImportResult<SkinPackRecord>> {
  return guarded("[ERROR] [importer] [importSkinPack] → Error importing skin pack | ", async () => {
    const manifestPath = restored(source, paths.manifest, pathToReplace);
    const manifest = await readManifest(source, manifestPath, "skinPack", options.uuids ?? getUUIDs);
    const skinsJSON = await readSkinsJson(source, restored(source, paths.skins_json, pathToReplace));
    if (skinsJSON.skins.length === 0) throw new Error("No skins found in pack");
    const texts = await readTextFiles(source, paths.textFiles, {
      pathToReplace,
      skinPack: true,
      languagesJson: paths.text_json,
    });
    return {
      manifest,
      skinsJSON,
      skinResolution: "64x64",
      texts,
      skinList: [],
      defaultLangIndex: getDefaultLangIndex(texts),
      importType: importTypeOf(source),
    };
  });
}
