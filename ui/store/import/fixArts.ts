// Loading an import's arts and skins from the project's "out" folder, once the host has copied
// the content there. The project names its images by paths inside the imported content; each
// one is read from "out", converted to the form its slot stores (key and partner art from
// Photoshop to JPEG, the pack icon to JPEG, the pack icons of worlds and texture packs to PNG)
// and given a display URL. A skin pack's skins.json records become skin list entries.
//
// Contract:
// - Only the members whose import flag is set are loaded; an art member whose path already
//   names a file in "out" is left as it is. A file that is missing or cannot be converted is
//   logged with the member's own line and its entry stays without a file.
// - Paths come from imported archives and from skins.json, so they are untrusted. An art path
//   joined to "out" must lie strictly below it; a skin texture must be a relative path without
//   ".." components or backslashes. Anything else is logged as that member's failure and
//   never read.
// - The art loads run together and are awaited together. The result is published once, onto
//   the project as it is then (entries replaced where they still stand, skins appended to the
//   list as it is), so an edit made meanwhile to any other member is kept. A project replaced
//   meanwhile is left alone.
// - The skin viewer then shows the first skin of the list, or the built-in Steve skin.
import { getSkinResolution } from "../../import/skinResolution";
import { allArtEntries, replaceEntries, type ArtListType, type SingleArtKey } from "../../model/artSet";
import { isStrictlyInside, PathOutsideError } from "../../model/safePaths";
import type {
  ArtEntry,
  PackText,
  Project,
  ProjectArts,
  ProjectPaths,
  SkinEntry,
  SkinPrice,
  SkinResolution,
  SkinsJsonSkin,
} from "../../model/types";
import { convertPsdToJpeg, convertToJpg, convertToPng, loadImage, psdNameToJpeg } from "../../packaging/images";
import { detectSkinType, formatLocalizationSkinName, getSkinDefaultName } from "../../packaging/skins";
import { convertFileSrc } from "../../shell/core";
import { mkdir } from "../../shell/fs";
import { join } from "../../shell/path";
import { projectFolder } from "../../services/dataPaths";
import { revokeBlobUrl } from "../art/publish";
import type { ImportFlags } from "../importState";
import { steveSkin } from "../skinSlice";
import type { AppState, SliceCreator } from "../storeTypes";
import { updateProject } from "../updateProject";

export type StoreGet = () => AppState;
export type StoreSet = Parameters<SliceCreator<unknown>>[0];

/** How a loaded image becomes the stored file: as read, Photoshop to JPEG, or re-encoded. */
type Conversion = "none" | "psd" | "jpg" | "png";

interface ArtRule {
  tag: string;
  flag(flags: ImportFlags): boolean;
  conversion: Conversion;
  /** Logged when the file is missing, refused or cannot be converted. */
  failure: string;
  /** Logged instead of `failure` when reading throws rather than finding nothing. */
  readFailure?: string;
  /** The key and partner arts' debug lines spell "Assigned"; the others "Asigned". */
  assigned: "Assigned" | "Asigned";
}

const arts = (flags: ImportFlags) => flags.arts;

const rule = (tag: string, flag: ArtRule["flag"], conversion: Conversion, failure: string): ArtRule => ({
  tag,
  flag,
  conversion,
  failure: `[${tag}] [fixArts] → ${failure} | `,
  assigned: "Asigned",
});

const worldFlag = (flags: ImportFlags) => flags.worldPack || flags.dynamicWorldPack;

const RULES: Record<SingleArtKey | ArtListType, ArtRule | null> = {
  keyArt: { ...rule("fixKey", arts, "psd", "Error importing key art"), assigned: "Assigned" },
  partnerArt: { ...rule("fixPartner", arts, "psd", "Error importing partner art"), assigned: "Assigned" },
  panorama: rule("fixPanorama", arts, "none", "Error importing panorama"),
  packIcon: rule("fixPack", arts, "jpg", "Error importing pack icon"),
  worldIcon: {
    ...rule("fixWorld", worldFlag, "none", "Error importing world icon"),
    readFailure: "[fix] [fixArts] → Error importing world icon | ",
  },
  resourcePackIcon: rule("fixResource", (f) => f.worldResourcePack, "png", "Error importing resource pack icon"),
  behaviorPackIcon: rule("fixBehavior", (f) => f.worldBehaviorPack, "png", "Error importing behavior pack icon"),
  textureIcon: rule("fixTexture", (flags) => flags.texturePack, "png", "Error importing texture icon"),
  marketingArts: rule("fixMarketing", arts, "none", "Error importing marketing art"),
  storeArts: rule("fixStore", arts, "none", "Error importing store art"),
  thumbnail: null,
};

const SINGLE_KEYS = [
  "keyArt",
  "partnerArt",
  "panorama",
  "packIcon",
  "worldIcon",
  "resourcePackIcon",
  "behaviorPackIcon",
  "textureIcon",
] as const;
const LIST_KEYS = ["marketingArts", "storeArts"] as const;

const DEFAULT_PARTNER_ART = "defaultPartnerArt.jpg";
const SLIM_GEOMETRY = "geometry.humanoid.customSlim";
const SKIN_FOLDER = "Content/skin_pack";

interface ArtJob {
  entry: ArtEntry;
  rule: ArtRule;
}

/** The art entries to load: flagged members with a path, the shared default partner art excepted. */
function artJobs(arts: ProjectArts, flags: ImportFlags): ArtJob[] {
  const jobs: ArtJob[] = [];
  const queued = new Set<ArtEntry>();
  const add = (entry: ArtEntry | null | undefined, rule: ArtRule) => {
    if (!entry?.path || queued.has(entry) || !rule.flag(flags)) return;
    queued.add(entry);
    jobs.push({ entry, rule });
  };
  for (const key of SINGLE_KEYS) {
    const entry = arts[key];
    if (key === "partnerArt" && entry?.path.includes(DEFAULT_PARTNER_ART)) continue;
    add(entry, RULES[key]!);
  }
  for (const key of LIST_KEYS) for (const entry of arts[key] ?? []) add(entry, RULES[key]!);
  return jobs;
}

/** The entry with its image loaded from "out", or null to leave it as it is. */
async function loadArt(get: StoreGet, outPath: string, { entry, rule }: ArtJob): Promise<ArtEntry | null> {
  const { addDebug, addError } = get();
  const debug = (line: string, value: unknown) => addDebug(`[DEBUG] [${rule.tag}] [fixArts] → ${line} | `, value);
  debug("Found original path", entry.path);
  if (entry.path.includes(outPath)) {
    debug("Path already exists", entry.path);
    return null;
  }
  const localPath = join(outPath, entry.path);
  if (!isStrictlyInside(outPath, localPath)) {
    addError(rule.failure, new PathOutsideError(entry.path, outPath));
    return null;
  }
  const located: ArtEntry = { ...entry, local_path: localPath, virtual_path: convertFileSrc(localPath) };
  debug(`${rule.assigned} local path at`, located.local_path);
  debug(`${rule.assigned} virtual path at`, located.virtual_path);

  let read: File | null;
  try {
    read = await get().importImageFile(localPath);
  } catch (err) {
    addError(rule.readFailure ?? rule.failure, err);
    return located;
  }
  if (!read) {
    addError(rule.failure, localPath);
    return located;
  }
  try {
    switch (rule.conversion) {
      case "none":
        return loaded(debug, { ...located, file: read, url_blob_path: URL.createObjectURL(read) });
      case "jpg":
        return loaded(debug, { ...located, file: await convertToJpg(read), url_blob_path: URL.createObjectURL(read) });
      case "png":
        return loaded(debug, { ...located, file: await convertToPng(read), url_blob_path: URL.createObjectURL(read) });
      case "psd":
        return await psdAsJpeg(get, rule, located, read, debug);
    }
  } catch (err) {
    addError(rule.failure, err);
    return located;
  }
}

function loaded(debug: (line: string, value: unknown) => void, entry: ArtEntry): ArtEntry {
  debug("Loaded file", entry.file);
  return entry;
}

/** Key and partner arts: a Photoshop document is shown and stored as the JPEG of its composite. */
async function psdAsJpeg(
  get: StoreGet,
  rule: ArtRule,
  located: ArtEntry,
  read: File,
  debug: (line: string, value: unknown) => void,
): Promise<ArtEntry> {
  if (!/\.psd$/i.test(located.path)) {
    return loaded(debug, { ...located, file: read, url_blob_path: URL.createObjectURL(read) });
  }
  let jpeg: File;
  try {
    jpeg = await convertPsdToJpeg(read);
  } catch (err) {
    get().addError(`[${rule.tag}] [fixArts] → Error converting PSD to JPEG | `, err);
    return located;
  }
  const localPath = psdNameToJpeg(located.local_path ?? "");
  return loaded(debug, {
    ...located,
    local_path: localPath,
    virtual_path: convertFileSrc(localPath),
    file: jpeg,
    url_blob_path: URL.createObjectURL(jpeg),
  });
}

/**
 * Whether a skins.json texture may be read: a relative path inside the skin pack folder, with
 * no ".." component and no backslash (a separator on other systems and in archives made there).
 */
export function isSafeSkinTexture(texture: unknown): texture is string {
  if (typeof texture !== "string" || texture === "" || texture.startsWith("/") || texture.includes("\\")) {
    return false;
  }
  return !texture.split("/").includes("..");
}

const skinModel = (geometry: string, detected: string | null): SkinEntry["model"] => {
  if (geometry) return geometry === SLIM_GEOMETRY ? "slim" : "default";
  return detected === "Alex" ? "slim" : "default";
};

async function bytesOf(file: Blob | undefined): Promise<Uint8Array | null> {
  return file ? new Uint8Array(await file.arrayBuffer()) : null;
}

/** One skins.json record as a skin list entry, read from `path` (checked by the caller). */
async function loadSkin(get: StoreGet, path: string, record: SkinsJsonSkin, name: string): Promise<SkinEntry> {
  const file = await get().importImageFile(path);
  if (!file) throw new Error(`Skin texture file not found: ${path}`);
  const image = await loadImage(file);
  const geometry = record.geometry ?? "";
  const detected = geometry ? null : await detectSkinType(image, getSkinResolution(await bytesOf(file)) === "64x64");
  return {
    name,
    file_name: record.texture.slice(record.texture.lastIndexOf("/") + 1),
    file_path: path,
    url_blob_path: image.src,
    file,
    price: record.type as SkinPrice,
    model: skinModel(geometry, detected),
  };
}

interface SkinLoad {
  added: SkinEntry[];
  /** The key each added skin had in the imported texts ("skin.<pack>.<localization name>"). */
  importedKeys: Map<SkinEntry, string>;
  /** The list's first skin when loading ended, and the resolution of its texture. */
  first: SkinEntry | undefined;
  resolution: SkinResolution | null;
}

/** The skins of skins.json that the skin list lacks, or null when there is nothing to load. */
async function loadSkins(get: StoreGet, project: Project, outPath: string): Promise<SkinLoad | null> {
  const pack = project.skinPack;
  const records = pack?.skinsJSON?.skins ?? [];
  if (!pack || records.length === 0) return null;
  const { addError } = get();
  const list = [...pack.skinList];
  const added: SkinEntry[] = [];
  const importedKeys = new Map<SkinEntry, string>();
  const folder = join(outPath, SKIN_FOLDER);
  for (const record of records) {
    const localizationName = record.localization_name;
    if (list.some((entry) => entry.name === localizationName)) continue;
    const name = getSkinDefaultName(pack.texts, localizationName, pack.skinsJSON.localization_name);
    const texture: unknown = record.texture;
    if (typeof texture === "string" && texture.includes(outPath)) continue;
    const readPath = join(folder, String(texture));
    // A later import into the same project must not list a texture twice under another name.
    if (list.some((entry) => entry.file_path === readPath)) continue;
    try {
      if (!isSafeSkinTexture(texture) || !isStrictlyInside(folder, readPath)) {
        throw new PathOutsideError(String(texture), folder);
      }
      const entry = await loadSkin(get, readPath, record, name);
      list.push(entry);
      added.push(entry);
      importedKeys.set(entry, `skin.${pack.skinsJSON.localization_name}.${localizationName}`);
    } catch (err) {
      const shown = `${outPath}/${SKIN_FOLDER}/${String(texture)}`;
      addError(`[skin] [fixArts] → importing ${localizationName} TEXTURE ${shown} Skin Name ${name}`, err);
      addError("[skin] [fixArts] → Error importing skin", localizationName, name);
    }
  }
  const first = list[0];
  const resolution = first ? getSkinResolution(await bytesOf(first.file)) : null;
  return { added, first, resolution, importedKeys };
}

/**
 * The texts with translation i naming skin i, as the skin editor keeps them: each added skin's
 * translation is keyed by its display name (the key skins.json is written with) and keeps the
 * text the imported language file gave it, else its name. Skins listed before keep theirs.
 */
export function alignSkinTranslations(
  texts: readonly PackText[],
  skinList: readonly SkinEntry[],
  importedKeys: ReadonlyMap<SkinEntry, string>,
): PackText[] {
  return texts.map((text) => ({
    ...text,
    translations: skinList.map((skin, i) => {
      const imported = importedKeys.get(skin);
      if (imported === undefined && text.translations[i]) return text.translations[i];
      const value = text.translations.find((entry) => entry.key === imported)?.value ?? skin.name;
      return { key: formatLocalizationSkinName(skin.name), value: value.trim() };
    }),
  }));
}

/**
 * The project's out folder and the paths to publish when they were empty; `made` settles once
 * the folder exists (made when missing, an existing one kept as it is). Files are read only
 * below the out folder of the project's own folder (named by its id): a stored path is a
 * record, and one that names another place is not followed.
 */
async function outFolder(project: Project): Promise<{ outPath: string; paths: ProjectPaths | null; made: Promise<unknown> }> {
  const own = await projectFolder(project.uuid);
  const folder = join(own, "out");
  const { basePath, outPath } = project.paths;
  const paths = outPath ? null : { ...project.paths, basePath: basePath || own, outPath: folder };
  return { outPath: folder, paths, made: mkdir(folder, { recursive: true }) };
}

export async function fixArts(get: StoreGet, set: StoreSet): Promise<void> {
  const project = get().project;
  if (!project) {
    get().addError("[fixingArts] [fixArts] → Project is null");
    return;
  }
  const { outPath, paths, made } = await outFolder(project);
  // The arts are read meanwhile: a folder that is missing holds none of them either way.
  made.catch(() => undefined);
  const { addDebug } = get();
  addDebug("[DEBUG] [fix] [fixArts] → Setting up Arts | ", project.arts);

  const flags = get().importState.importFlags;
  const jobs = artJobs(project.arts, flags);
  const results = await Promise.all(jobs.map((job) => loadArt(get, outPath, job)));
  const replacements = new Map<ArtEntry, ArtEntry>();
  jobs.forEach((job, i) => {
    const made = results[i];
    if (made) replacements.set(job.entry, made);
  });

  addDebug("[DEBUG] [skins] [fixArts] → Importing Skin Files | ", project.skinPack?.skinsJSON);
  const skins = await loadSkins(get, project, outPath);
  await made;

  addDebug("[DEBUG] [fix] [fixArts] → Arts Fixed | ", project.arts);
  const published = updateProject(set, project.uuid, (current) => {
    const next: Project = {
      ...current,
      arts: { ...current.arts, ...replaceEntries(current.arts, replacements) },
    };
    if (paths && !current.paths.outPath) {
      next.paths = { ...current.paths, basePath: paths.basePath, outPath: paths.outPath };
    }
    if (skins && current.skinPack) {
      const skinList = [...current.skinPack.skinList, ...skins.added];
      const skinResolution = skinList[0] === skins.first ? skins.resolution : current.skinPack.skinResolution;
      const texts = skins.added.length > 0 ? alignSkinTranslations(current.skinPack.texts, skinList, skins.importedKeys) : current.skinPack.texts;
      next.skinPack = { ...current.skinPack, skinList, skinResolution, texts };
    }
    return next;
  });
  releaseUnused(get().project, published, replacements, skins?.added ?? []);
  if (published) set({ skin: get().project?.skinPack?.skinList[0] ?? steveSkin() });
}

/**
 * Each holder owns its display URL: the URLs of entries that were replaced are released, and
 * so are those made for entries that did not land (replaced meanwhile, or the project gone).
 */
function releaseUnused(
  project: Project | null,
  published: boolean,
  replacements: ReadonlyMap<ArtEntry, ArtEntry>,
  addedSkins: readonly SkinEntry[],
): void {
  const landed = published && project ? allArtEntries(project.arts) : [];
  const shown = new Set(landed.map((entry) => entry.url_blob_path));
  const listed = new Set(published ? (project?.skinPack?.skinList ?? []) : []);
  for (const [before, made] of replacements) {
    if (made.url_blob_path === before.url_blob_path) continue;
    revokeBlobUrl(shown.has(made.url_blob_path) ? before.url_blob_path : made.url_blob_path);
  }
  for (const skin of addedSkins) if (!listed.has(skin)) revokeBlobUrl(skin.url_blob_path);
}
