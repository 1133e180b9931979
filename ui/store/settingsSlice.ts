// The settings slice: the user's settings, the settings file, game versions, release notes
// and the default partner art.
import { ProjectAuthorsSelectedType } from "../model/enums";
import { isUILanguage } from "../model/languages";
import type { ActionResult } from "../model/results";
import type { ArtEntry } from "../model/types";
import { convertToJpg, loadImage } from "../packaging/images";
import { convertFileSrc, isShellApp } from "../shell/core";
import { exists, mkdir, readTextFile, remove, rename } from "../shell/fs";
import { os } from "../shell/services";
import { trackAnalytic } from "../services/analytics";
import { writeFileAtomic } from "../services/atomicWrite";
import { fetchChangelogs, type Changelog } from "../services/changelogs";
import { assetsFolder, defaultPartnerArtPath, settingsPath } from "../services/dataPaths";
import { parseJsonObject } from "../services/jsonFiles";
import { sweepProjectFolders } from "./retention";
import { DEFAULT_DELETE_PROJECT_DAYS, SETTINGS_DEFAULTS, serializeSettings } from "./settingsFile";
import type { SliceCreator } from "./storeTypes";
import { fetchGameVersions, normalizeVersions, type VersionOption } from "../services/versions";

export interface SettingsSlice {
  language: string;
  debug: boolean;
  minecraftVersions: VersionOption[];
  changelogs: Changelog[];
  loaded: boolean;
  /** Reserved; never set. */
  loadedSettings: boolean;
  defaultPartnerArt: ArtEntry | null;
  defaultPartnerArtEnabled: boolean;
  autoImportPackIcon: boolean;
  autoImportFile: boolean;
  /** Days; absent when the settings file has none (the sweep then removes nothing). */
  deleteProjectEveryTime: number | undefined;
  animatedLayout: boolean;
  projectMetadataAuthors: string[];
  projectMetadataUrl?: string;
  projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType;

  loadSettings(): Promise<void>;
  saveSettings(delay?: number): Promise<boolean>;
  changeProjectAuthors(authors: string[]): void;
  setProjectAuthorsSelectedType(type: ProjectAuthorsSelectedType): void;
  changeProjectMetadataUrl(url: string): void;
  changeDeleteProjectEveryTime(days: number): void;
  changeDebug(value: boolean): Promise<void>;
  changeDefaultPartnerArt(value: boolean): Promise<void>;
  changeAutoImportPackIcon(value: boolean): Promise<void>;
  changeAutoImportFile(value: boolean): Promise<void>;
  changeAnimatedLayout(value: boolean): Promise<void>;
  getLatestMinecraftVersions(force?: boolean): Promise<void>;
  getLatestChangelogs(): Promise<void>;
  uploadDefaultPartnerArt(file: File): Promise<ActionResult>;
  deleteDefaultPartnerArt(): Promise<void>;
  /** Removes project folders older than the retention; resolves with the names removed. */
  sweepOldProjects(): Promise<string[]>;
}

const PARTNER_ART_WIDTH = 1920;
const PARTNER_ART_HEIGHT = 1080;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function revokeBlobUrl(url: string | undefined): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}

const bool = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);

const isAuthorsType = (value: unknown): value is ProjectAuthorsSelectedType =>
  Object.values(ProjectAuthorsSelectedType).includes(value as ProjectAuthorsSelectedType);

/** The UI language the system locale asks for, "en" when it names none we have. */
async function languageFromLocale(): Promise<string> {
  const locale = await os.locale().catch(() => null);
  const code = locale?.split("-")[0] ?? "";
  return isUILanguage(code) ? code : "en";
}

/** An unreadable settings file is kept beside the new one, so nothing is lost silently. */
function corruptCopyName(path: string): string {
  return `${path}.corrupt-${new Date().toISOString().replace(/[:.]/g, "-")}`;
}

export const createSettingsSlice: SliceCreator<SettingsSlice> = (set, get) => {
  /** The default partner art named in the settings file, always read from its own place. */
  async function loadDefaultPartnerArt(stored: unknown): Promise<ArtEntry | null> {
    if (stored === null || typeof stored !== "object") return null;
    const storedPath = (stored as { path?: unknown }).path;
    if (typeof storedPath !== "string" || storedPath === "") return null;
    const path = await defaultPartnerArtPath();
    if (storedPath !== path) {
      get().addWarn("[load] [loadSettings] → Ignoring a default partner art stored outside the app's folder | ", storedPath);
    }
    const entry: ArtEntry = { file: null, path, url_blob_path: "", virtual_path: "" };
    const image = await get().importImageFile(path);
    if (image) {
      entry.file = image;
      entry.url_blob_path = URL.createObjectURL(image);
    } else {
      get().addWarn("[importing] [loadSettings] Error importing default partner art", path);
    }
    entry.virtual_path = convertFileSrc(path);
    return entry;
  }

  const saveLater = () => {
    void get().saveSettings();
  };

  return {
    language: SETTINGS_DEFAULTS.language,
    debug: SETTINGS_DEFAULTS.debug,
    minecraftVersions: [],
    changelogs: [],
    loaded: false,
    loadedSettings: false,
    defaultPartnerArt: null,
    defaultPartnerArtEnabled: false,
    autoImportPackIcon: SETTINGS_DEFAULTS.autoImportPackIcon,
    autoImportFile: SETTINGS_DEFAULTS.autoImportFile,
    deleteProjectEveryTime: DEFAULT_DELETE_PROJECT_DAYS,
    animatedLayout: SETTINGS_DEFAULTS.animatedLayout,
    projectMetadataAuthors: [],
    projectMetadataUrl: undefined,
    projectMetadataAuthorsSelectedType: SETTINGS_DEFAULTS.projectMetadataAuthorsSelectedType,

    async loadSettings() {
      if (get().loaded || get().isLanguageLoaded || !isShellApp()) return;
      get().addDebug("[DEBUG] [load] [loadSettings] → Loading Settings...");
      const path = await settingsPath();

      if (!(await exists(path))) {
        console.warn(`Couldn't find the settings file at ${path}, creating a new one...`);
        set({ loaded: true });
        await get().changeLanguage("en");
        console.info(`Settings cache created at ${path}`);
        return;
      }

      const stored = parseJsonObject(await readTextFile(path).catch(() => ""));
      if (!stored) {
        const aside = corruptCopyName(path);
        try {
          await rename(path, aside);
          get().addWarn("[load] [loadSettings] → Kept the unreadable settings file as ", aside);
        } catch (err) {
          get().addWarn("[load] [loadSettings] → Couldn't keep the unreadable settings file aside | ", err);
        }
        get().addWarn(`[load] [loadSettings] Couldn't find the settings file at ${path}, creating a new one...`);
        await get().changeLanguage("en");
        return;
      }

      const defaultPartnerArt = await loadDefaultPartnerArt(stored.defaultPartnerArt);
      let language = stored.language;
      if (typeof language !== "string" || language === "") {
        language = await languageFromLocale();
        void trackAnalytic("language", language as string);
      }
      if (!get().isLanguageLoaded) await get().changeLanguage(language as string, false);

      const authors = Array.isArray(stored.projectMetadataAuthors)
        ? stored.projectMetadataAuthors.filter((author): author is string => typeof author === "string")
        : [];
      set({
        debug: bool(stored.debug, SETTINGS_DEFAULTS.debug),
        minecraftVersions: normalizeVersions(stored.minecraftVersions),
        defaultPartnerArt,
        deleteProjectEveryTime:
          typeof stored.deleteProjectEveryTime === "number" ? stored.deleteProjectEveryTime : undefined,
        autoImportPackIcon: bool(stored.autoImportPackIcon, true),
        autoImportFile: bool(stored.autoImportFile, false),
        animatedLayout: bool(stored.animatedLayout, true),
        language: language as string,
        projectMetadataAuthors: authors,
        projectMetadataUrl: typeof stored.projectMetadataUrl === "string" ? stored.projectMetadataUrl : undefined,
        projectMetadataAuthorsSelectedType: isAuthorsType(stored.projectMetadataAuthorsSelectedType)
          ? stored.projectMetadataAuthorsSelectedType
          : ProjectAuthorsSelectedType.OVERRIDE,
        loaded: true,
      });
    },

    async saveSettings(delay = 500) {
      if (!isShellApp()) {
        get().addWarn("[save] [saveSettings] → Settings can't be saved outside the application shell");
        return false;
      }
      if (delay > 0) await sleep(delay);
      await writeFileAtomic(await settingsPath(), serializeSettings(get()));
      return true;
    },

    changeProjectAuthors(projectMetadataAuthors) {
      set({ projectMetadataAuthors });
      saveLater();
    },
    setProjectAuthorsSelectedType(projectMetadataAuthorsSelectedType) {
      set({ projectMetadataAuthorsSelectedType });
      saveLater();
    },
    changeProjectMetadataUrl(projectMetadataUrl) {
      set({ projectMetadataUrl });
      saveLater();
    },
    changeDeleteProjectEveryTime(days) {
      set({ deleteProjectEveryTime: days });
      saveLater();
      void trackAnalytic("deleteProjectEveryTime", days);
      void get().sweepOldProjects();
    },
    async changeDebug(debug) {
      set({ debug });
      await get().saveSettings();
      void trackAnalytic("debugMode", debug);
    },
    async changeDefaultPartnerArt(defaultPartnerArtEnabled) {
      set({ defaultPartnerArtEnabled });
      await get().saveSettings();
      void trackAnalytic("defaultPartnerArt", defaultPartnerArtEnabled);
    },
    async changeAutoImportPackIcon(autoImportPackIcon) {
      set({ autoImportPackIcon });
      await get().saveSettings();
      void trackAnalytic("autoImportPackIcon", autoImportPackIcon);
    },
    async changeAutoImportFile(autoImportFile) {
      set({ autoImportFile });
      await get().saveSettings();
      void trackAnalytic("autoImportFile", autoImportFile);
    },
    async changeAnimatedLayout(animatedLayout) {
      set({ animatedLayout });
      await get().saveSettings();
      void trackAnalytic("animatedLayout", animatedLayout);
    },

    async getLatestMinecraftVersions(force = false) {
      if (get().minecraftVersions.length > 0 && !force) return;
      try {
        const versions = await fetchGameVersions();
        if (versions) {
          set({ minecraftVersions: versions });
          await get().saveSettings(0);
        }
      } catch (err) {
        get().addError("[get] [getLatestMinecraftVersions] → Couldn't get the latest versions | ", err);
      }
    },

    async getLatestChangelogs() {
      if (get().changelogs.length > 0) return;
      try {
        const changelogs = await fetchChangelogs();
        if (changelogs) {
          set({ changelogs });
          await get().saveSettings(0);
        }
      } catch (err) {
        get().addError("[get] [getLatestChangelogs] → Couldn't get the latest changelogs | ", err);
      }
    },

    async uploadDefaultPartnerArt(file) {
      try {
        const image = await loadImage(file);
        const width = image.naturalWidth || image.width;
        const height = image.naturalHeight || image.height;
        if (width !== PARTNER_ART_WIDTH || height !== PARTNER_ART_HEIGHT) {
          URL.revokeObjectURL(image.src);
          return {
            success: false,
            message: "project.views.art.errors.imageDifferentSize",
            correctSize: "1920 x 1080px",
            fileName: file.name,
          };
        }
        const folder = await assetsFolder();
        if (!(await exists(folder))) await mkdir(folder, { recursive: true });
        const jpeg = await convertToJpg(file, "defaultPartnerArt.jpg");
        const path = await defaultPartnerArtPath();
        await writeFileAtomic(path, new Uint8Array(await jpeg.arrayBuffer()));
        revokeBlobUrl(get().defaultPartnerArt?.url_blob_path);
        set({
          defaultPartnerArtEnabled: true,
          defaultPartnerArt: { file: jpeg, path, url_blob_path: image.src, virtual_path: convertFileSrc(path) },
        });
        await get().saveSettings();
        return { success: true };
      } catch (err) {
        get().addError("[upload] [uploadDefaultPartnerArt] → Couldn't save the default partner art | ", err);
        return { success: false, message: "bw.unknownError" };
      }
    },

    async deleteDefaultPartnerArt() {
      const art = get().defaultPartnerArt;
      if (!art) return;
      // Only the app's own copy is ever removed, whatever path the entry names.
      const path = await defaultPartnerArtPath();
      if (await exists(path)) await remove(path);
      revokeBlobUrl(art.url_blob_path);
      set({ defaultPartnerArt: null, defaultPartnerArtEnabled: false });
      await get().saveSettings();
    },

    async sweepOldProjects() {
      if (!isShellApp()) return [];
      return sweepProjectFolders({ days: get().deleteProjectEveryTime, keep: get().project?.uuid || null });
    },
  };
};
