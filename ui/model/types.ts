// The project record and its sub-records: plain data, freely copied, no back pointers.
// `null` and absent (`?`) are kept apart on purpose: several operations test for one only.
import type { CreationType, ImportType, PackType } from "./enums";

/** One image of the project (marketing, store art or icon). */
export interface ArtEntry {
  /** URL the UI displays: an object URL of `file`, or a data URL. */
  url_blob_path: string;
  file?: File | null;
  /** Where the image lies on disk ("" for a new upload). */
  path: string;
  /** A URL through which the web view shows the file at `path` ("" for uploads). */
  virtual_path: string;
  local_path?: string;
  /** Icons only: "256x256" or "64x64". */
  size?: string;
  /** Marketing screenshots only. */
  favorite?: boolean;
}

export interface ProjectArts {
  keyArt: ArtEntry | null;
  partnerArt: ArtEntry | null;
  panorama: ArtEntry | null;
  marketingArts: ArtEntry[];
  storeArts: ArtEntry[];
  packIcon: ArtEntry | null;
  thumbnail: ArtEntry | null;
  worldIcon: ArtEntry | null;
  resourcePackIcon: ArtEntry | null;
  behaviorPackIcon: ArtEntry | null;
  textureIcon: ArtEntry | null;
  customKeyArt: boolean;
  customPartnerArt: boolean;
  customPanorama: boolean;
}

/** The art set found by an analysis: paths only, without the flags. */
export type AnalysisArts = Omit<ProjectArts, "customKeyArt" | "customPartnerArt" | "customPanorama">;

export interface Translation {
  key: string;
  value: string;
}

/** One language's texts of a pack (one `.lang` file). */
export interface PackText {
  /** The file name, such as "en_US.lang". */
  packTextLanguage: string;
  packName: string;
  packDescription: string;
  translations: Translation[];
}

export interface ManifestModule {
  type: string;
  uuid: string;
  version: number[];
  [member: string]: unknown;
}

export interface ManifestHeader {
  name?: string;
  description?: string;
  uuid?: string;
  version?: number[];
  min_engine_version?: number[];
  base_game_version?: number[];
  lock_template_options?: boolean;
  allow_random_seed?: boolean;
  pack_scope?: string;
  [member: string]: unknown;
}

export interface ManifestMetadata {
  authors?: string[];
  url?: string;
  license?: string;
  product_type?: string;
  [member: string]: unknown;
}

/** A pack's manifest.json as held in memory; imported manifests keep every member. */
export interface PackManifest {
  format_version: number;
  header: ManifestHeader;
  modules: ManifestModule[];
  dependencies?: unknown[];
  metadata?: ManifestMetadata;
  [member: string]: unknown;
}

/** A world template, behavior pack, resource pack or texture pack. */
export interface PackRecord {
  /** The pack's own files as "pack.zip" (kept for records saved before pack archives lived on disk). */
  file: File | null;
  /**
   * For archive imports: the pack's own archive under "Projects/<uuid>/packs/", written once at
   * import; packaging extracts it from there. Folder imports keep none.
   */
  packArchivePath?: string;
  filePath: string;
  defaultLangIndex: number;
  importType: ImportType;
  texts: PackText[];
  manifest: PackManifest;
  folderName?: string;
  packName?: string;
  /** Texture packs: the folder the last packaging run wrote, so a renamed pack moves its folder. */
  writtenFolderName?: string;
}

export interface WorldContainer {
  world?: PackRecord;
  behaviorPack?: PackRecord;
  resourcePack?: PackRecord;
}

export interface AddonContainer {
  behaviorPack?: PackRecord;
  resourcePack?: PackRecord;
}

export type SkinPrice = "paid" | "free";
export type SkinModel = "default" | "slim";

export interface SkinEntry {
  name: string;
  file_name: string;
  file_path: string;
  url_blob_path: string;
  file?: File;
  price: SkinPrice;
  model: SkinModel;
}

export interface SkinsJsonSkin {
  localization_name: string;
  geometry: string;
  texture: string;
  type: string;
}

export interface SkinsJson {
  skins: SkinsJsonSkin[];
  serialize_name: string;
  localization_name: string;
}

export type SkinResolution = "64x64" | "128x128" | "256x256" | "512x512" | "1024x1024";

export interface SkinPackRecord {
  manifest: PackManifest;
  skinList: SkinEntry[];
  skinsJSON: SkinsJson;
  skinResolution: SkinResolution | null;
  texts: PackText[];
  defaultLangIndex: number;
  importType: ImportType;
}

export interface ProjectPaths {
  basePath: string;
  fileOrFolderPath: string;
  outPath: string;
}

export interface SkinPackPaths {
  skinFiles: string[];
  textFiles: string[];
  manifest: string;
  text_json: string;
  skins_json: string;
}

export interface WorldPackFilePaths {
  textFiles: string[];
  manifest: string;
  textJson: string;
  world_icon: ArtEntry | null;
  world_behavior_packs_json: string;
  world_resource_packs_json: string;
  path: string;
}

export interface AnalysedPackPaths {
  textFiles: string[];
  langJson: string;
  path: string;
  folderName: string;
  packIcon: ArtEntry | null;
  manifest: string;
}

/** Result of an import analysis. */
export interface PackAnalysis {
  isSkinPack: boolean;
  isTexturePack: boolean;
  isWorldPack: boolean;
  isAddonPack: boolean;
  isDynamicWorldPack: boolean;
  isResourcePack: boolean;
  hasContent: boolean;
  defaultPackName: string;
  skinPackPaths: SkinPackPaths;
  worldPackFilePaths: WorldPackFilePaths;
  hasBehaviorPack: boolean;
  behaviorPack: AnalysedPackPaths;
  hasResourcePack: boolean;
  resourcePack: AnalysedPackPaths;
  hasMarketingArts: boolean;
  hasStoreArts: boolean;
  arts: AnalysisArts;
  fileOrFolderPath: string;
  pathToReplace: string | null;
  isFolder: boolean;
}

/** Result of the first, path-only analysis pass. */
export interface InitialAnalysis {
  hasContent: boolean;
  hasSkinPackFormat: boolean;
  hasWorldPackFormat: boolean;
  hasMcWorldFormat: boolean;
  hasMcTemplateFormat: boolean;
  hasResourcePackFormat: boolean;
  hasBehaviorPackFormat: boolean;
  hasMcAddonFormat: boolean;
  isMcAddon: boolean;
  hasWorldFiles: boolean;
  mcAddonBPManifestPath: string;
  mcAddonRPManifestPath: string;
  mcAddonBPFolderName: string;
  mcAddonRPFolderName: string;
  bpFolderName: string;
  rpFolderName: string;
  isFlatAddonBp: boolean;
  isFlatAddonRp: boolean;
  isBehaviorPack: boolean;
  isResourcePack: boolean;
  isTexturePack: boolean;
}

export interface Project {
  uuid: string;
  packType: PackType;
  addonPack: AddonContainer | null;
  dateCreated: number;
  dateUpdated: number;
  worldPack: WorldContainer | null;
  dynamicWorldPack: WorldContainer | null;
  skinPack: SkinPackRecord | null;
  texturePack: PackRecord | null;
  arts: ProjectArts;
  paths: ProjectPaths;
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalysis | null;
  creationType: CreationType;
}
