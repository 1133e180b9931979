// The settings file: one JSON object, no indentation, members in a fixed order.
import { AVAILABLE_LANGUAGES } from "../model/languages";
import { ProjectAuthorsSelectedType } from "../model/enums";
import type { ArtEntry } from "../model/types";
import { toJson } from "../services/jsonFiles";
import type { VersionOption } from "../services/versions";

/** The saved settings members, as the store holds them (any may be absent). */
export interface SavedSettings {
  debug?: boolean;
  minecraftVersions?: VersionOption[];
  defaultPartnerArt?: ArtEntry | null;
  defaultPartnerArtEnabled?: boolean;
  autoImportFile?: boolean;
  autoImportPackIcon?: boolean;
  deleteProjectEveryTime?: number;
  language?: string;
  animatedLayout?: boolean;
  projectMetadataAuthors?: string[];
  projectMetadataAuthorsSelectedType?: ProjectAuthorsSelectedType;
  projectMetadataUrl?: string;
}

export const DEFAULT_DELETE_PROJECT_DAYS = 5;

export const SETTINGS_DEFAULTS = Object.freeze({
  debug: false,
  minecraftVersions: [] as VersionOption[],
  defaultPartnerArt: null as ArtEntry | null,
  defaultPartnerArtEnabled: false,
  autoImportFile: false,
  autoImportPackIcon: true,
  deleteProjectEveryTime: DEFAULT_DELETE_PROJECT_DAYS,
  language: AVAILABLE_LANGUAGES[0] as string,
  animatedLayout: true,
  projectMetadataAuthors: [] as string[],
  projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType.OVERRIDE,
});

/** The art entry as the file keeps it: image object as {}, display URLs, path. */
function savedArt(art: ArtEntry | null | undefined): unknown {
  if (!art) return null;
  const { file, path, url_blob_path, virtual_path } = art;
  return { file: file ?? {}, path, url_blob_path, virtual_path };
}

export function serializeSettings(settings: SavedSettings): string {
  const d = SETTINGS_DEFAULTS;
  const file = {
    debug: settings.debug ?? d.debug,
    minecraftVersions: (settings.minecraftVersions ?? d.minecraftVersions).map(({ value, label }) => ({ value, label })),
    defaultPartnerArt: savedArt(settings.defaultPartnerArt),
    defaultPartnerArtEnabled: settings.defaultPartnerArtEnabled ?? d.defaultPartnerArtEnabled,
    autoImportFile: settings.autoImportFile ?? d.autoImportFile,
    autoImportPackIcon: settings.autoImportPackIcon ?? d.autoImportPackIcon,
    deleteProjectEveryTime: settings.deleteProjectEveryTime ?? d.deleteProjectEveryTime,
    language: settings.language ?? d.language,
    animatedLayout: settings.animatedLayout ?? d.animatedLayout,
    projectMetadataAuthors: settings.projectMetadataAuthors ?? d.projectMetadataAuthors,
    projectMetadataAuthorsSelectedType: settings.projectMetadataAuthorsSelectedType ?? d.projectMetadataAuthorsSelectedType,
    projectMetadataUrl: settings.projectMetadataUrl,
  };
  return toJson(file);
}
