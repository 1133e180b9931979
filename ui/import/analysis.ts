// The import analysis: what a chosen archive or folder holds and where, from its entry paths
// and the manifests among them.
//
// Two passes run over the entry paths in listing order. The first (`firstPass`) looks at the
// paths and classifies every "manifest.json" as a behavior or resource pack manifest; it says
// which layouts the source has (submission "Content/", world export, add-on, flat pack). The
// second (`secondPass`) records where each component's manifest, texts, icons and arts lie, in
// the paths the project will have once the content is copied into its "out" folder, and the
// prefix (`pathToReplace`) that the copy cuts off the front of entry names. Several kind flags
// are set as entries go by, so the result depends on the listing order, as the layouts found
// in the wild were described with it.
//
// Manifests are read through the import source only, all of them in one batch up front, and
// each is read once for both passes (`cachedManifestReader`). A manifest that cannot be read or parsed,
// or a missing archive entry, is no kind of manifest; the failure is logged and the analysis
// goes on. Apart from those reads and the log lines the passes are pure: they build new
// records and never change their inputs.
//
// Three faults of the layout rules as first written are mended here:
// - `pathToReplace` is cut once from the front of a path, as the host does when it extracts
//   or copies, not wherever it occurs inside the path;
// - an empty add-on manifest path (none found) matches no entry, where a substring test would
//   match every one;
// - hostile and litter names are dropped before the analysis (`importEntryPaths`).
import type { ImportTarget } from "../model/enums";
import { emptyInitialAnalysis, emptyPackAnalysis } from "../model/templates";
import type { AnalysedPackPaths, ArtEntry, InitialAnalysis, PackAnalysis } from "../model/types";
import { artFolderIndex } from "./artPlacement";
import { error, info, warn } from "../services/logger";
import type { ImportFlags } from "../store/importState";
import { importEntryPaths } from "./entryNames";
import type { ImportReadSource } from "./source";

// =============================================================================================
// Paths

const slashes = (path: string) => path.replace(/\\/g, "/");

/** Everything before the last "/" ("" when there is none); back slashes read as slashes. */
export function folderPart(path: string): string {
  const normal = slashes(path);
  const end = normal.lastIndexOf("/");
  return end < 0 ? "" : normal.slice(0, end);
}

/** The last "/"-separated segment; back slashes read as slashes, trailing slashes ignored. */
export function lastSegment(path: string): string {
  const normal = slashes(path).replace(/\/+$/, "");
  return normal.slice(normal.lastIndexOf("/") + 1);
}

/** The default pack name of a chosen folder: its last path segment. */
export function folderDefaultPackName(folderPath: string): string {
  return lastSegment(folderPath);
}

/** The default pack name of a chosen file: its name without the last extension. */
export function fileDefaultPackName(filePath: string): string {
  const name = lastSegment(filePath);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The first segment of `path` after the first occurrence of `prefix` ("" when it has none). */
function segmentAfter(path: string, prefix: string): string {
  const at = path.indexOf(prefix);
  if (at < 0) return "";
  const rest = path.slice(at + prefix.length);
  const end = rest.indexOf("/");
  return end < 0 ? rest : rest.slice(0, end);
}

/** `path` with `prefix` cut once from its front; unchanged when it does not start with it. */
function withoutPrefix(path: string, prefix: string | null): string {
  return prefix && path.startsWith(prefix) ? path.slice(prefix.length) : path;
}

/** A substring test where an empty needle (nothing was found) matches nothing. */
const containsFound = (path: string, found: string) => found !== "" && path.includes(found);

const IMAGE_ENDINGS = [".png", ".jpg", ".jpeg", ".psd"];
const isImage = (lowerCasePath: string) => IMAGE_ENDINGS.some((ending) => lowerCasePath.endsWith(ending));

/** An art entry found at `path`, not loaded yet. */
const artAt = (path: string): ArtEntry => ({ path, url_blob_path: "", virtual_path: "", file: null });

/**
 * An art file's path from its art folder on ("art/Marketing Art/Key.jpg" → "Marketing Art/Key.jpg"):
 * the import moves every art folder it copies to the root of "out" (artPlacement.ts), so this is
 * where the file is found whatever lay above the folder in the source.
 */
function artPath(path: string): string {
  const parts = path.split("/");
  const at = artFolderIndex(parts);
  return at > 0 ? parts.slice(at).join("/") : path;
}

// =============================================================================================
// Manifests

/** One manifest as read for the analysis: its text and parsed value, or why it could not be. */
export type ManifestRead =
  | { ok: true; text: string; manifest: Record<string, unknown> }
  | { ok: false; error: unknown };

export type ReadManifest = (path: string) => Promise<ManifestRead>;

/**
 * Reads and parses manifests through `source`, each path at most once; a missing entry, a read
 * failure and text that is not a JSON object all come back as failures. The "manifest.json"
 * entries among `paths` (the ones the first pass checks) are read together in one batch up
 * front, one host call instead of one per manifest; should the batch fail as a whole, each is
 * read alone when asked for.
 */
export function cachedManifestReader(
  source: Pick<ImportReadSource, "readText" | "readTexts">,
  paths: readonly string[] = [],
): ReadManifest {
  const cache = new Map<string, Promise<ManifestRead>>();
  const parsed = (path: string, text: string | null): ManifestRead => {
    if (text === null) return { ok: false, error: new Error(`Manifest file not found: ${path}`) };
    try {
      const manifest: unknown = JSON.parse(text);
      if (manifest === null || typeof manifest !== "object" || Array.isArray(manifest)) {
        return { ok: false, error: new Error(`Manifest is not a JSON object: ${path}`) };
      }
      return { ok: true, text, manifest: manifest as Record<string, unknown> };
    } catch (err) {
      return { ok: false, error: err };
    }
  };
  const read = async (path: string): Promise<ManifestRead> => {
    try {
      return parsed(path, await source.readText(path));
    } catch (err) {
      return { ok: false, error: err };
    }
  };
  const manifests = [...new Set(paths.filter((path) => path.endsWith("manifest.json")))];
  if (manifests.length > 0) {
    const batch = source.readTexts(manifests);
    manifests.forEach((path, index) => {
      const one = batch.then(
        (texts) => {
          const text = texts[index];
          return text instanceof Error ? { ok: false as const, error: text } : parsed(path, text ?? null);
        },
        () => read(path),
      );
      cache.set(path, one);
    });
  }
  return (path) => {
    let pending = cache.get(path);
    if (!pending) {
      pending = read(path);
      cache.set(path, pending);
    }
    return pending;
  };
}

const hasModuleOfType = (manifest: Record<string, unknown>, type: string): boolean =>
  Array.isArray(manifest.modules) &&
  manifest.modules.some(
    (module: unknown) => typeof module === "object" && module !== null && (module as { type?: unknown }).type === type,
  );

async function isBehaviorManifest(readManifest: ReadManifest, path: string): Promise<boolean> {
  const read = await readManifest(path);
  if (!read.ok) {
    void error("[checking] [checkForBehaviorPack] → Error checking behavior pack: ", read.error);
    return false;
  }
  if (!hasModuleOfType(read.manifest, "data")) return false;
  void warn("|ANALYZE| Behavior Pack Manifest Content", read.text);
  return true;
}

async function isResourceManifest(readManifest: ReadManifest, path: string): Promise<boolean> {
  const read = await readManifest(path);
  if (!read.ok) {
    void error("[checking] [checkForResourcePack] → Error checking resource pack: ", read.error);
    return false;
  }
  if (!hasModuleOfType(read.manifest, "resources")) return false;
  void warn("|ANALYZE| Resource Pack Manifest Content", read.text);
  return true;
}

async function isDynamicWorldManifest(readManifest: ReadManifest, path: string): Promise<boolean> {
  const read = await readManifest(path);
  if (!read.ok) {
    void error("[checking] [checkForDynamicWorld] → Error checking dynamic world: ", read.error);
    return false;
  }
  const header = read.manifest.header as { allow_random_seed?: unknown } | null | undefined;
  return typeof header === "object" && header !== null && header.allow_random_seed === true;
}

// =============================================================================================
// First pass

const WORLD_FILES = ["levelname.txt", "world_icon.jpeg", "level.dat"];

/** The layouts the entry paths show, with the add-on manifests found outside pack folders. */
export async function firstPass(paths: readonly string[], readManifest: ReadManifest): Promise<InitialAnalysis> {
  const result = emptyInitialAnalysis();
  for (const p of paths) {
    if (p.includes("Content/")) {
      result.hasContent = true;
      if (p.includes("Content/skin_pack/")) result.hasSkinPackFormat = true;
      if (p.includes("Content/world_template/")) {
        result.hasWorldPackFormat = true;
        if (p.endsWith("manifest.json")) {
          if (p.includes("behavior_packs")) result.bpFolderName = lastSegment(folderPart(p));
          else if (p.includes("resource_packs")) result.rpFolderName = lastSegment(folderPart(p));
        }
      }
    }

    if (p.includes("world_template/")) result.hasMcWorldFormat = true;
    if (p.includes("resource_packs/")) {
      result.hasResourcePackFormat = true;
      result.isResourcePack = true;
    }
    if (p.includes("behavior_packs/")) {
      result.hasBehaviorPackFormat = true;
      result.isBehaviorPack = true;
    }
    if (p.includes("resource_packs/") || p.includes("behavior_packs/")) result.hasMcAddonFormat = true;

    if (WORLD_FILES.some((name) => p.includes(name))) {
      result.hasWorldFiles = true;
      if (!p.includes("world_template/") && !p.includes("Content/")) result.hasMcTemplateFormat = true;
    }

    if (!p.endsWith("manifest.json")) continue;
    const folder = folderPart(p);

    if (await isBehaviorManifest(readManifest, p)) {
      result.bpFolderName = lastSegment(folder);
      if (!p.includes("behavior_packs/")) {
        if (!slashes(p).includes("/")) {
          result.mcAddonBPManifestPath = p;
          result.isMcAddon = true;
          result.isFlatAddonBp = true;
          result.isBehaviorPack = true;
          continue;
        }
        // A folder part that itself names a manifest is kept as the manifest path.
        const nested = folder.includes("manifest.json");
        result.mcAddonBPManifestPath = nested ? folder : p;
        result.mcAddonBPFolderName = nested ? result.bpFolderName : folder;
        result.isMcAddon = true;
        result.isBehaviorPack = true;
      }
    }

    if (await isResourceManifest(readManifest, p)) {
      result.rpFolderName = lastSegment(folder);
      if (!p.includes("resource_packs/")) {
        if (!slashes(p).includes("/")) {
          result.mcAddonRPManifestPath = p;
          result.isFlatAddonRp = true;
          result.isResourcePack = true;
          continue;
        }
        const nested = folder.includes("manifest.json");
        result.mcAddonRPManifestPath = nested ? folder : p;
        result.mcAddonRPFolderName = nested ? result.rpFolderName : folder;
        result.isResourcePack = true;
      }
    }
  }

  if (result.isResourcePack && result.isBehaviorPack) result.isMcAddon = !result.hasWorldFiles;
  if (result.isResourcePack && !result.isBehaviorPack) result.isTexturePack = true;
  if (!result.isMcAddon && !result.hasWorldFiles && !result.isBehaviorPack && result.hasResourcePackFormat) {
    result.isResourcePack = true;
    result.isTexturePack = true;
  }
  return result;
}

// =============================================================================================
// Second pass

export interface AnalysisStart {
  initial: InitialAnalysis;
  defaultPackName: string;
  fileOrFolderPath: string;
  isFolder: boolean;
}

/** The analysis the second pass starts from: the first pass's kinds, nothing found yet. */
export function startAnalysis({ initial, defaultPackName, fileOrFolderPath, isFolder }: AnalysisStart): PackAnalysis {
  return {
    ...emptyPackAnalysis(),
    isTexturePack: initial.isTexturePack,
    isAddonPack: initial.isMcAddon,
    isResourcePack: initial.isResourcePack,
    hasContent: initial.hasContent,
    defaultPackName,
    fileOrFolderPath,
    pathToReplace: null,
    isFolder,
  };
}

const TOP_FOLDER_MARKERS = ["Content/", "Marketing Art/", "Store Art/"];

/** The part of `n` before the first top-level submission folder, when one lies below a top folder. */
function topFolderPrefix(n: string): string | null {
  for (const marker of TOP_FOLDER_MARKERS) {
    const at = n.indexOf(marker);
    if (at > 0) return n.slice(0, at);
  }
  return null;
}

/** Which pack's text list or `languages.json` a submission-layout path belongs to. */
type TextOwner = "resourcePack" | "behaviorPack" | "world" | "skinPack";

function submissionTextOwner(o: string): TextOwner | null {
  if (o.includes("Content/resource_packs/")) return "resourcePack";
  if (o.includes("Content/behavior_packs/") || o.includes("Content/world_template/behavior_packs/")) {
    return "behaviorPack";
  }
  if (o.includes("Content/world_template/resource_packs/")) return "resourcePack";
  if (o.includes("Content/world_template/texts/")) return "world";
  if (o.includes("Content/skin_pack")) return "skinPack";
  return null;
}

/** The pack-folder manifests of the submission layout: prefix, record, log line. */
const SUBMISSION_PACK_FOLDERS: ReadonlyArray<readonly [string, "resourcePack" | "behaviorPack", string | null]> = [
  ["Content/resource_packs/", "resourcePack", null],
  ["Content/behavior_packs/", "behaviorPack", null],
  ["Content/world_template/behavior_packs/", "behaviorPack", "|ANALYZE| Behavior Pack Path"],
  ["Content/world_template/resource_packs/", "resourcePack", "|ANALYZE| Resource Pack Path"],
];

/** The place of every component the entry paths hold, in the paths of the project's "out" folder. */
export async function secondPass(
  paths: readonly string[],
  initial: InitialAnalysis,
  start: PackAnalysis,
  readManifest: ReadManifest,
): Promise<PackAnalysis> {
  const I = initial;
  const A: PackAnalysis = structuredClone(start);
  const flat = lastSegment(A.fileOrFolderPath);

  const setPackPaths = (key: "resourcePack" | "behaviorPack", change: Partial<AnalysedPackPaths>) => {
    A[key] = { ...A[key], ...change };
    if (key === "resourcePack") A.hasResourcePack = true;
    else A.hasBehaviorPack = true;
  };
  // A resource pack's icon is the texture icon when the source is a texture pack.
  const setResourceIcon = (path: string) => {
    if (I.isTexturePack) A.arts.textureIcon = artAt(path);
    else A.resourcePack.packIcon = artAt(path);
  };
  const setBehaviorIcon = (path: string) => {
    A.behaviorPack.packIcon = artAt(path);
  };

  let sawOtherContent = false;
  for (const n of paths) {
    if (A.pathToReplace === null) A.pathToReplace = topFolderPrefix(n);
    const o = withoutPrefix(n, A.pathToReplace);
    const low = n.toLowerCase();
    const image = isImage(low);

    // Only images become arts: a key or partner art that is not one could never be loaded.
    if (o.includes("Marketing Art/")) {
      A.hasMarketingArts = true;
      if (image) {
        if (low.includes("screenshot")) A.arts.marketingArts.push(artAt(artPath(o)));
        else if (low.includes("marketingkeyart")) A.arts.keyArt = artAt(artPath(o));
        else if (low.includes("partnerart")) A.arts.partnerArt = artAt(artPath(o));
      }
      continue;
    }

    if (o.includes("Store Art/")) {
      A.hasStoreArts = true;
      if (image) {
        if (low.includes("screenshot")) A.arts.storeArts.push(artAt(artPath(o)));
        else if (low.includes("packicon")) A.arts.packIcon = artAt(artPath(o));
        else if (low.includes("panorama")) A.arts.panorama = artAt(artPath(o));
        else if (low.includes("thumbnail")) A.arts.thumbnail = artAt(artPath(o));
      }
      continue;
    }

    // Only a world's manifest waits for a read; a world's thousands of other entries are taken
    // at once, not each through a promise.
    const reading = o.includes("Content/")
      ? submissionEntry(n, o)
      : I.hasWorldFiles
        ? worldExportEntry(n, o)
        : packOrAddonEntry(n, o);
    if (reading) await reading;
  }

  // The kind of a submission follows from everything it holds, not from the entries listed
  // before its other content: judged entry by entry, a world or skin pack whose "Content/"
  // folder entry comes before its manifest (as in every archive this app writes) would pass for
  // a texture pack. Two packs without a world make an add-on; content that is no pack, world
  // or skin pack is taken as a texture pack.
  if (sawOtherContent) {
    const worldKind = A.isAddonPack || A.isWorldPack || A.isDynamicWorldPack;
    if (A.hasBehaviorPack && A.hasResourcePack && !worldKind) A.isAddonPack = true;
    if (!worldKind && !A.hasBehaviorPack && !A.hasResourcePack && !A.isSkinPack) {
      A.isResourcePack = true;
      A.isTexturePack = true;
    }
  }

  if (!I.hasContent && I.hasWorldFiles) {
    if (I.hasMcTemplateFormat) A.pathToReplace = "Content/world_template/";
    if (I.hasMcWorldFormat) A.pathToReplace = "";
  }
  return A;

  // -------------------------------------------------------------------------------------------
  // A submission: "Content/" with its pack folders, world template and skin pack.
  function submissionEntry(n: string, o: string): Promise<void> | void {
    if (o.endsWith("manifest.json")) {
      const packFolder = SUBMISSION_PACK_FOLDERS.find(([prefix]) => o.includes(prefix));
      if (packFolder) {
        const [prefix, key, logLine] = packFolder;
        const folder = segmentAfter(o, prefix);
        const path = prefix + folder;
        setPackPaths(key, { path, manifest: `${path}/manifest.json`, folderName: folder });
        if (logLine) void info(logLine, folder);
        return;
      }
      if (o.includes("Content/world_template/manifest.json") && A.worldPackFilePaths.manifest === "") {
        A.worldPackFilePaths.manifest = o;
        A.worldPackFilePaths.path = o.slice(0, -"manifest.json".length);
        return isDynamicWorldManifest(readManifest, n).then((dynamic) => {
          A.isDynamicWorldPack = dynamic;
          A.isWorldPack = !dynamic;
        });
      }
      if (o.includes("Content/skin_pack/manifest.json") && A.skinPackPaths.manifest === "") {
        A.skinPackPaths.manifest = o;
        A.isSkinPack = true;
        return;
      }
    }

    if (o.endsWith("pack_icon.png")) {
      if (o.includes("behavior_packs/")) return setBehaviorIcon(o);
      if (o.includes("resource_packs/")) return setResourceIcon(o);
    }

    const owner = submissionTextOwner(o);
    if (owner && o.endsWith("/texts/languages.json")) {
      if (owner === "world") A.worldPackFilePaths.textJson = o;
      else if (owner === "skinPack") A.skinPackPaths.text_json = o;
      else A[owner].langJson = o;
      return;
    }
    if (owner && o.includes("/texts/") && o.endsWith(".lang")) {
      if (owner === "world") A.worldPackFilePaths.textFiles.push(o);
      else if (owner === "skinPack") A.skinPackPaths.textFiles.push(o);
      else A[owner].textFiles.push(o);
      return;
    }

    // What kind the submission is can only be told once every entry is known (see below).
    sawOtherContent = true;

    if (o.includes("Content/skin_pack/skins.json") && A.skinPackPaths.skins_json === "") A.skinPackPaths.skins_json = o;
    if (o.includes("Content/skin_pack/") && o.endsWith(".png")) A.skinPackPaths.skinFiles.push(o);
    if (o.includes("Content/world_template/world_icon.jpeg")) A.worldPackFilePaths.world_icon = artAt(o);
    const world = A.worldPackFilePaths;
    if (o.includes("Content/world_template/world_behavior_packs.json") && world.world_behavior_packs_json === "") {
      world.world_behavior_packs_json = o;
    }
    if (o.includes("Content/world_template/world_resource_packs.json") && world.world_resource_packs_json === "") {
      world.world_resource_packs_json = o;
    }
  }

  // -------------------------------------------------------------------------------------------
  // A single pack or an add-on, without "Content/" and without world files.
  function packOrAddonEntry(n: string, o: string): void {
    const t = n.includes("Content/") ? n : `Content/${n}`;
    const bpCond =
      (I.isFlatAddonBp && I.isBehaviorPack && I.mcAddonBPManifestPath !== "") ||
      (!I.isFlatAddonBp && I.isBehaviorPack && o.includes(I.mcAddonBPFolderName)) ||
      (I.isResourcePack && !o.includes(I.mcAddonRPFolderName));
    const rpCond =
      (I.isFlatAddonRp && I.isResourcePack && I.mcAddonRPManifestPath !== "") ||
      (!I.isFlatAddonRp && I.isResourcePack && o.includes(I.mcAddonRPFolderName)) ||
      (I.isBehaviorPack && !o.includes(I.mcAddonBPFolderName));
    // Paths of a flat pack (files at the root) gain the source's name as their folder.
    const inBpFolder = (path: string) => `Content/behavior_packs/${I.isFlatAddonBp ? `${flat}/${path}` : path}`;
    const inRpFolder = (path: string) => `Content/resource_packs/${I.isFlatAddonRp ? `${flat}/${path}` : path}`;

    if (o.endsWith("manifest.json")) {
      // The pack folder follows the first "<kind>_packs/": for the usual names (starting with
      // the pack folder) that is the one after "Content/" in `t`, and it stays defined when the
      // pack folders lie in a top folder of their own.
      if (o.includes("resource_packs/")) {
        const folder = segmentAfter(t, "resource_packs/");
        setPackPaths("resourcePack", { path: `Content/resource_packs/${folder}`, manifest: n, folderName: folder });
        A.pathToReplace = "Content/";
        return;
      }
      if (o.includes("behavior_packs/")) {
        const folder = segmentAfter(t, "behavior_packs/");
        setPackPaths("behaviorPack", { path: `Content/behavior_packs/${folder}`, manifest: n, folderName: folder });
        A.pathToReplace = "Content/";
        return;
      }
      const addonBp =
        (I.isMcAddon || I.isFlatAddonBp) &&
        (o === I.mcAddonBPManifestPath ||
          (!I.isFlatAddonBp &&
            I.isBehaviorPack &&
            !o.includes(I.mcAddonRPFolderName) &&
            o.includes(I.mcAddonBPFolderName)));
      if (addonBp) {
        const folder = I.isFlatAddonBp ? flat : I.mcAddonBPFolderName;
        setPackPaths("behaviorPack", {
          path: `Content/behavior_packs/${folder}/`,
          manifest: I.mcAddonBPManifestPath,
          folderName: folder === "" ? I.bpFolderName : `${folder}/`,
        });
        A.pathToReplace = `Content/behavior_packs/${folder}/`;
        return;
      }
      const addonRp =
        (I.isMcAddon || I.isFlatAddonRp || I.isTexturePack) &&
        (o === I.mcAddonRPManifestPath ||
          (!I.isFlatAddonRp &&
            I.isResourcePack &&
            !o.includes(I.mcAddonBPFolderName) &&
            o.includes(I.mcAddonRPFolderName)));
      if (addonRp) {
        const folder = I.isFlatAddonRp ? flat : I.mcAddonRPFolderName;
        setPackPaths("resourcePack", {
          path: `Content/resource_packs/${folder}/`,
          manifest: I.mcAddonRPManifestPath,
          folderName: folder === "" ? I.rpFolderName : `${folder}/`,
        });
        A.pathToReplace = I.isFlatAddonRp ? `Content/resource_packs/${folder}/` : "Content/resource_packs/";
        return;
      }
      if (containsFound(o, I.mcAddonBPManifestPath)) {
        setPackPaths("behaviorPack", {
          path: `Content/behavior_packs/${I.mcAddonBPManifestPath}`,
          manifest: `Content/behavior_packs/${n}`,
          folderName: I.mcAddonBPManifestPath,
        });
        A.pathToReplace = "Content/";
      } else if (containsFound(o, I.mcAddonRPManifestPath)) {
        setPackPaths("resourcePack", {
          path: `Content/resource_packs/${I.mcAddonRPManifestPath}`,
          manifest: `Content/resource_packs/${n}`,
          folderName: I.mcAddonRPManifestPath,
        });
        A.pathToReplace = "Content/";
      }
      return;
    }

    if (o.endsWith("pack_icon.png")) {
      const name = lastSegment(o);
      if (o.includes("resource_packs/")) setResourceIcon(t);
      else if (o.includes("behavior_packs/")) setBehaviorIcon(t);
      else if (bpCond) setBehaviorIcon(inBpFolder(o));
      else if (rpCond) setResourceIcon(inRpFolder(o));
      else if (containsFound(o, I.mcAddonBPManifestPath)) {
        setBehaviorIcon(`Content/behavior_packs/${I.mcAddonBPManifestPath}/${name}`);
      } else if (containsFound(o, I.mcAddonRPManifestPath)) {
        setResourceIcon(`Content/resource_packs/${I.mcAddonRPManifestPath}/${name}`);
      }
      return;
    }

    if (o.includes("texts/languages.json")) {
      if (o.includes("resource_packs/")) A.resourcePack.langJson = o;
      else if (o.includes("behavior_packs/")) A.behaviorPack.langJson = o;
      else if (bpCond) A.behaviorPack.langJson = inBpFolder(o);
      else if (rpCond) A.resourcePack.langJson = inRpFolder(o);
      else if (containsFound(o, I.mcAddonBPManifestPath)) A.behaviorPack.langJson = o;
      else if (containsFound(o, I.mcAddonRPManifestPath)) A.resourcePack.langJson = o;
      return;
    }

    if (o.includes("texts/") && o.endsWith(".lang")) {
      if (o.includes("resource_packs/")) A.resourcePack.textFiles.push(o);
      else if (o.includes("behavior_packs/") || bpCond) A.behaviorPack.textFiles.push(o);
      else if (rpCond) A.resourcePack.textFiles.push(o);
      else if (containsFound(o, I.mcAddonBPManifestPath)) A.behaviorPack.textFiles.push(o);
      else if (containsFound(o, I.mcAddonRPManifestPath)) A.resourcePack.textFiles.push(o);
    }
  }

  // -------------------------------------------------------------------------------------------
  // A world export (".mcworld", ".mctemplate"): world files at the root, packs in pack folders.
  function worldExportEntry(n: string, o: string): Promise<void> | void {
    if (o.endsWith("manifest.json")) {
      if (o.includes("resource_packs/")) {
        setPackPaths("resourcePack", { path: o, manifest: o, folderName: I.rpFolderName });
      } else if (o.includes("behavior_packs/")) {
        setPackPaths("behaviorPack", { path: o, manifest: o, folderName: I.bpFolderName });
      } else {
        A.worldPackFilePaths.manifest = o;
        return isDynamicWorldManifest(readManifest, n).then((dynamic) => {
          A.isDynamicWorldPack = dynamic;
          A.pathToReplace = "";
          worldExportFiles(o);
        });
      }
      A.pathToReplace = "";
    }
    worldExportFiles(o);
  }

  // The rest of a world export's entry: icons, texts and the world's own files.
  function worldExportFiles(o: string): void {
    const underContent = o.includes("Content/") || A.fileOrFolderPath.endsWith("Content/");

    if (o.endsWith("pack_icon.png")) {
      const iconPrefix = (packFolder: "resource_packs" | "behavior_packs") => {
        if (o.includes(`${packFolder}/`) && o.includes("world_template/")) return underContent ? "" : "Content/";
        if (o.includes(`${packFolder}/`)) return "Content/world_template/";
        return `Content/world_template/${packFolder}/`;
      };
      if (o.includes("resource_packs")) setResourceIcon(iconPrefix("resource_packs") + o);
      else if (o.includes("behavior_packs")) setBehaviorIcon(iconPrefix("behavior_packs") + o);
    }

    if (o.includes("texts/languages.json")) {
      if (o.includes("resource_packs/")) A.resourcePack.langJson = o;
      else if (o.includes("behavior_packs/")) A.behaviorPack.langJson = o;
      else A.worldPackFilePaths.textJson = o;
    }

    if (o.includes("texts/") && o.endsWith(".lang")) {
      if (o.includes("resource_packs/")) A.resourcePack.textFiles.push(o);
      else if (o.includes("behavior_packs/")) A.behaviorPack.textFiles.push(o);
      else A.worldPackFilePaths.textFiles.push(o);
    }

    if (o.includes("levelname.txt")) {
      A.isWorldPack = true;
      A.worldPackFilePaths.path = "";
    }

    if (o.includes("world_icon.jpeg")) {
      const prefix = o.includes("world_template/") ? (underContent ? "" : "Content/") : "Content/world_template/";
      A.worldPackFilePaths.world_icon = artAt(prefix + o);
    }
  }
}

// =============================================================================================
// The whole analysis

export interface AnalyzeInput {
  /** The entry paths in listing order (archive entry names or the folder's files). */
  paths: readonly string[];
  defaultPackName: string;
  /** The chosen archive or folder, absolute. */
  fileOrFolderPath: string;
  isFolder: boolean;
  target: ImportTarget;
  source: Pick<ImportReadSource, "readText" | "readTexts">;
}

export interface AnalyzeOutput {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalysis;
  importFlags: ImportFlags;
}

/** Which components an analysed source lets the user import. */
export function importFlagsFor(analysis: PackAnalysis, target: ImportTarget): ImportFlags {
  const A = analysis;
  return {
    skinPack: A.isSkinPack,
    addonPack: A.isAddonPack,
    worldPack: A.isWorldPack && !A.isDynamicWorldPack,
    dynamicWorldPack: A.isDynamicWorldPack,
    texturePack: A.isTexturePack || A.isResourcePack,
    arts: A.hasMarketingArts || A.hasStoreArts,
    worldBehaviorPack: A.hasBehaviorPack,
    worldResourcePack: (A.hasResourcePack && !A.isTexturePack) || (A.isTexturePack && target === "ADDON"),
  };
}

/** Analyses a chosen source: both passes over its importable entry paths, then the import flags. */
export async function analyzeEntries(input: AnalyzeInput): Promise<AnalyzeOutput> {
  const { defaultPackName, fileOrFolderPath, isFolder, target, source } = input;
  const paths = importEntryPaths(input.paths);
  const readManifest = cachedManifestReader(source, paths);

  void info(
    isFolder ? "|IMPORT| FOUND FOLDER DEFAULT PACK NAME" : "|IMPORT| FOUND ZIP FILE DEFAULT PACK NAME",
    defaultPackName,
  );
  const initial = await firstPass(paths, readManifest);
  void info("|IMPORT| Initial analyze result", initial);

  const start = startAnalysis({ initial, defaultPackName, fileOrFolderPath, isFolder });
  const analysis = await secondPass(paths, initial, start, readManifest);
  void info("|IMPORT| Resulted analyze result", analysis);

  if (analysis.isDynamicWorldPack && analysis.isWorldPack) analysis.isWorldPack = false;
  analysis.hasContent = initial.hasContent;

  return { packAnalysis: analysis, initialAnalyzeResult: initial, importFlags: importFlagsFor(analysis, target) };
}
