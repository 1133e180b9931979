// The project art store: the images of the current project, the actions that fill and empty
// its slots, and the writing of every image into the submission's art folders.
import { toast } from "sonner";
import { PackType } from "../model/enums";
import type { ActionResult, CheckResult } from "../model/results";
import type { ArtEntry, Project } from "../model/types";
import { emptyArts } from "../model/templates";
import { convertToJpg, convertToPng, downscaleImage, loadImage } from "../packaging/images";
import { isShellApp } from "../shell/core";
import { exists, remove } from "../shell/fs";
import { deletablePath, namesDefaultPartnerArt, projectOutRoot } from "../packaging/artPaths";
import {
  allArtEntries,
  type ArtFilesInput,
  type ArtListType,
  type ArtPatch,
  type ArtSlot,
  type SingleArtKey,
} from "./art/artTypes";
import { ACCEPTED_UPLOAD_EXTENSIONS, extensionOf, toStoredJpeg } from "./art/conversion";
import { runLimited } from "../shell/runLimited";
import { conversionLimit } from "./art/conversionPool";
import { publishArts, revokeBlobUrl } from "./art/publish";
import { renameArts, saveAllArts } from "./art/saveArts";
import {
  arrangeScreenshots,
  favouritesFirstOf,
  flipPair,
  MAX_FAVOURITE_SCREENSHOTS,
  mayToggleFavourite,
  moveScreenshotIn,
  pairScreenshots,
  toggleFavouriteIn,
  unpairScreenshots,
  type ScreenshotPair,
} from "./art/screenshotOrder";
import { imageSize, MARKETING_RULE, SIZE_RULES } from "./art/sizeRules";
import { filesFrom } from "./art/uploadInput";
import { defaultViewerOptions, steveSkin } from "./skinSlice";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

export type { ArtFilesInput, ArtListType, ArtSlot } from "./art/artTypes";

/**
 * What a screenshot batch reports while it converts, by the index of each file among the files
 * the action took. A file is either converted or refused once it has started.
 */
export interface UploadProgress {
  started?(index: number): void;
  /** The file was accepted; `preview` shows it until the batch is stored or given up. */
  converted?(index: number, preview: string): void;
  refused?(index: number): void;
}

export interface ArtSlice {
  onKeyArtFileChange(files: ArtFilesInput, slot: ArtSlot, source: string): Promise<ActionResult>;
  /** Converts at most as many files at once as the machine has cores; `progress` hears of each file. */
  onUploadMultipleArtFiles(
    files: ArtFilesInput,
    type: "marketingArts",
    source: string,
    progress?: UploadProgress,
  ): Promise<ActionResult[]>;
  duplicateDefaultIcon(slot: ArtSlot): Promise<{ success: boolean }>;
  deleteArt(type: SingleArtKey | ArtListType, index?: number): Promise<void>;
  deletePackPropsByType(packType: PackType): Promise<void>;
  resetArtFiles(): Promise<boolean>;
  deleteArtFile(path: string): Promise<boolean>;
  toggleFavouriteMarketingArt(index: number): void;
  moveArt(listType: ArtListType, fromIndex: number, toIndex: number): void;
  /**
   * The art screen's reordering: moves a screenshot together with the store art at its index and
   * keeps the favourites first, the order packaging writes them in (art/screenshotOrder.ts).
   */
  moveScreenshot(fromIndex: number, toIndex: number): void;
  /**
   * The art screen's favourite button: flips the mark (never past 10 favourites) and keeps the
   * favourites first, each store art beside its screenshot.
   */
  toggleFavouriteScreenshot(index: number): void;
  saveAllArts(): Promise<CheckResult>;
  /** Fails with "pack.errors.saveArtsError" when a file could not be moved. */
  renameArts(name: string): Promise<CheckResult>;
}

const STORE_ART_WIDTH = 800;
const STORE_ART_HEIGHT = 450;
const PNG_ICON_SLOTS: ReadonlySet<ArtSlot> = new Set(["resourcePackIcon", "behaviorPackIcon", "textureIcon"]);

const NO_FILE: ActionResult = { success: false, message: "project.views.art.errors.noFileFound" };
const UNKNOWN_ERROR: ActionResult = { success: false, message: "bw.unknownError" };
const NO_PACK: ActionResult = { success: false, message: "pack.errors.noPack" };

type ScreenshotOutcome = { failure: ActionResult } | { shot: ArtEntry; storeArt: ArtEntry };

const isDefaultPartnerArt = (entry: ArtEntry) =>
  namesDefaultPartnerArt(entry.path, entry.local_path, entry.file?.name);

/** What is left of `list` after removing `gone`, compared by identity. */
const without = (list: readonly ArtEntry[], gone: ReadonlySet<ArtEntry>) => list.filter((entry) => !gone.has(entry));

export const createArtSlice: SliceCreator<ArtSlice> = (set, get) => {
  /** Publishes `patch`, releasing the URLs of the entries it replaces (each holder owns its URL). */
  function publishReplacing(uuid: string, patch: ArtPatch): boolean {
    const replaced: ArtEntry[] = [];
    const published = publishArts(set, uuid, (arts) => {
      for (const key of Object.keys(patch) as SingleArtKey[]) {
        const previous = arts[key];
        if (previous && previous !== patch[key]) replaced.push(previous);
      }
      return patch;
    });
    const kept = new Set(Object.values(patch).map((entry) => (entry as ArtEntry | null)?.url_blob_path));
    for (const entry of published ? replaced : []) {
      if (!kept.has(entry.url_blob_path)) revokeBlobUrl(entry.url_blob_path);
    }
    return published;
  }

  /** A PNG copy of an icon with its own display URL. */
  async function pngIcon(file: File, size: string): Promise<ArtEntry> {
    const png = await convertToPng(file);
    const image = await loadImage(png);
    return { url_blob_path: image.src, file: png, path: "", virtual_path: "", size };
  }

  /** Deletes the entries' files (failures ignored; never the shared default) and releases their URLs. */
  async function discardEntries(entries: ReadonlyArray<ArtEntry | null | undefined>): Promise<void> {
    await Promise.all(
      entries.map(async (entry) => {
        if (!entry) return;
        if (!isDefaultPartnerArt(entry)) {
          await get()
            .deleteArtFile(entry.local_path || entry.path)
            .catch(() => undefined);
        }
        revokeBlobUrl(entry.url_blob_path);
      }),
    );
  }

  /**
   * Deletes the entries of `slots` and `listEntries` as they are now, then empties only the
   * slots that still hold them and removes only those list entries, so that an image added
   * meanwhile stays.
   */
  async function discard(project: Project, slots: readonly SingleArtKey[], listEntries: readonly ArtEntry[] = []) {
    const before = new Map(slots.map((slot) => [slot, project.arts[slot]] as const));
    await discardEntries([...before.values(), ...listEntries]);
    const gone = new Set(listEntries);
    publishArts(set, project.uuid, (arts) => {
      const patch: ArtPatch = {};
      for (const [slot, entry] of before) if (arts[slot] === entry) patch[slot] = null;
      if (gone.size) {
        patch.marketingArts = without(arts.marketingArts ?? [], gone);
        patch.storeArts = without(arts.storeArts ?? [], gone);
      }
      return patch;
    });
  }

  /** One file of a screenshot batch: refused, or converted with its store art. Rejects when it cannot be decoded. */
  async function convertScreenshot(upload: File): Promise<ScreenshotOutcome> {
    if (!ACCEPTED_UPLOAD_EXTENSIONS.includes(extensionOf(upload.name))) {
      return { failure: { success: false, message: "project.views.art.errors.imageInvalidFormat", fileName: upload.name } };
    }
    const file = await toStoredJpeg(upload);
    const image = await loadImage(file);
    const { width, height } = imageSize(image);
    if (!MARKETING_RULE.accepts(width, height)) {
      URL.revokeObjectURL(image.src);
      return {
        failure: {
          success: false,
          message: "project.views.art.errors.imageDifferentSize",
          correctSize: MARKETING_RULE.correctSize,
          fileName: upload.name,
        },
      };
    }
    const shot: ArtEntry = { url_blob_path: image.src, file, path: "", virtual_path: "" };
    try {
      // Store art is written under a ".jpg" name, so it is drawn as a JPEG.
      return { shot, storeArt: await downscaleImage(shot, STORE_ART_WIDTH, STORE_ART_HEIGHT, "image/jpeg") };
    } catch (err) {
      revokeBlobUrl(shot.url_blob_path);
      throw err;
    }
  }

  return {
    async onKeyArtFileChange(input, slot, source) {
      const upload = filesFrom(input, source)[0];
      if (!upload) return NO_FILE;
      const { addError } = get();
      let file: File;
      try {
        file = await toStoredJpeg(upload, slot === "worldIcon");
      } catch (err) {
        addError("[processing] [onKeyArtFileChange] → Error converting file | ", err);
        return UNKNOWN_ERROR;
      }
      const project = get().project;
      if (!project) {
        addError("[processing] [onKeyArtFileChange] → No project found to change key art file.");
        return NO_PACK;
      }
      try {
        const image = await loadImage(file);
        const { width, height } = imageSize(image);
        const rule = SIZE_RULES[slot];
        if (!rule.accepts(width, height)) {
          URL.revokeObjectURL(image.src);
          return {
            success: false,
            message: "project.views.art.errors.imageDifferentSize",
            correctSize: rule.correctSize,
            fileName: upload.name,
          };
        }
        const entry: ArtEntry = { url_blob_path: image.src, file, path: "", virtual_path: "" };
        const size = `${width}x${height}`;
        const patch: ArtPatch = {};
        if (slot === "worldIcon") {
          patch.worldIcon = { ...entry, local_path: "" };
        } else if (slot === "packIcon") {
          patch.packIcon = { ...entry, file: await convertToJpg(file), size };
          if (get().autoImportPackIcon) {
            patch.resourcePackIcon = await pngIcon(file, size);
            patch.behaviorPackIcon = await pngIcon(file, size);
          }
        } else if (PNG_ICON_SLOTS.has(slot)) {
          patch[slot] = { ...entry, file: await convertToPng(file), size };
        } else {
          patch[slot] = entry;
          // A dynamic world has no world icon of its own.
          if (slot === "keyArt" && get().project?.worldPack) {
            patch.worldIcon = await downscaleImage(entry, STORE_ART_WIDTH, STORE_ART_HEIGHT, "image/jpeg");
          }
        }
        if (!publishReplacing(project.uuid, patch)) {
          for (const made of Object.values(patch)) revokeBlobUrl((made as ArtEntry).url_blob_path);
          return NO_PACK;
        }
        return { success: true };
      } catch (err) {
        addError("[processing] [onKeyArtFileChange] → Error processing files | ", err);
        return UNKNOWN_ERROR;
      }
    },

    async onUploadMultipleArtFiles(input, _type, source, progress) {
      if (source === "form" && input && "preventDefault" in input) input.preventDefault?.();
      const files = filesFrom(input, source);
      if (files.length === 0) return [NO_FILE];
      const project = get().project;
      if (!project) {
        get().addError("[processing] [onUploadMultipleArtFiles] → No project found to add marketing arts.");
        return [NO_PACK];
      }
      // Every display URL made so far, released when the batch is given up.
      const made: ArtEntry[] = [];
      let outcomes: ScreenshotOutcome[];
      try {
        outcomes = await runLimited(files, conversionLimit(), async (upload, index) => {
          progress?.started?.(index);
          const outcome = await convertScreenshot(upload);
          if ("failure" in outcome) {
            progress?.refused?.(index);
          } else {
            made.push(outcome.shot);
            progress?.converted?.(index, outcome.shot.url_blob_path);
          }
          return outcome;
        });
      } catch (err) {
        get().addError("[processing] [onUploadMultipleArtFiles] → Error processing files | ", err);
        for (const entry of made) revokeBlobUrl(entry.url_blob_path);
        return [UNKNOWN_ERROR];
      }
      const added = outcomes.flatMap((outcome) => ("failure" in outcome ? [] : [outcome]));
      if (added.length) {
        const published = publishArts(set, project.uuid, (arts) => {
          // Favourites are counted on the list as it is now: another batch may have landed meanwhile.
          let favourites = (arts.marketingArts ?? []).filter((entry) => entry.favorite).length;
          const pairs = added.map(({ shot, storeArt }): ScreenshotPair => {
            const favorite = favourites < MAX_FAVOURITE_SCREENSHOTS;
            if (favorite) favourites += 1;
            return { shot: { ...shot, favorite }, storeArt, favorite };
          });
          const current = pairScreenshots({ marketingArts: arts.marketingArts ?? [], storeArts: arts.storeArts ?? [] });
          return unpairScreenshots(favouritesFirstOf([...current.pairs, ...pairs]), current.unpaired);
        });
        if (!published) for (const entry of made) revokeBlobUrl(entry.url_blob_path);
      }
      return outcomes.flatMap((outcome) => ("failure" in outcome ? [outcome.failure] : []));
    },

    async duplicateDefaultIcon(slot) {
      const { project, addError } = get();
      if (!project) {
        addError("[duplicate] [duplicateDefaultIcon] → No project found to duplicate default icon.");
        return { success: false };
      }
      const { packIcon, worldIcon } = project.arts;
      if (!packIcon && !worldIcon) {
        toast.error("No Pack Icon found to duplicate.");
        addError("[duplicate] [duplicateDefaultIcon] → No Pack Icon found to duplicate:");
        return { success: false };
      }
      try {
        const file = packIcon ? packIcon.file : (await downscaleImage(worldIcon!, 256, 256, "image/jpeg")).file;
        const result = await get().onKeyArtFileChange({ target: { files: file ? [file] : [] } }, slot, "form");
        if (!result.success) addError("[duplicate] [duplicateDefaultIcon] → Error duplicating default icon | ", result.message);
        return { success: result.success };
      } catch (err) {
        addError("[duplicate] [duplicateDefaultIcon] → Error duplicating default icon | ", err);
        return { success: false };
      }
    },

    async deleteArt(type, index) {
      get().addDebug("[deleteArt] → Deleting art from project ", type, index);
      const project = get().project;
      if (!project) {
        get().addError("[deleteArt] → No project found to delete art from.");
        return;
      }
      const { marketingArts = [], storeArts = [] } = project.arts;
      if (type === "marketingArts" || type === "storeArts") {
        const list = type === "marketingArts" ? marketingArts : storeArts;
        if (index === undefined || !list[index]) return;
        // A screenshot goes together with the store art made from it.
        const entries = type === "marketingArts" ? [list[index], storeArts[index]] : [list[index]];
        await discard(project, [], entries.filter((entry): entry is ArtEntry => !!entry));
        return;
      }
      if (type === "keyArt") {
        await discard(project, ["keyArt", "thumbnail", "worldIcon"]);
        return;
      }
      await discard(project, [type]);
    },

    async deletePackPropsByType(packType) {
      const project = get().project;
      if (!project) return;
      const ownType = project.packType === packType;
      const ownArt: SingleArtKey[] = ["keyArt", "partnerArt", "packIcon", "thumbnail"];
      if (packType === PackType.WORLD || packType === PackType.DYNAMIC_WORLD) {
        const slots: SingleArtKey[] = ["panorama", "worldIcon", "behaviorPackIcon", "resourcePackIcon"];
        const lists = [...(project.arts.marketingArts ?? []), ...(project.arts.storeArts ?? [])];
        await discard(project, ownType ? [...slots, ...ownArt] : slots, lists);
      } else if (packType === PackType.SKIN && ownType) {
        await discard(project, ownArt);
        set({ skin: steveSkin(), options: defaultViewerOptions(), editingSkin: null });
      }
    },

    async resetArtFiles() {
      const project = get().project;
      if (!project) {
        get().addError("[get] [resetArtFiles] → No project found to reset art files.");
        return false;
      }
      // deleteArtFile leaves the shared default partner art's file alone.
      const entries = allArtEntries(project.arts).filter((entry) => entry.url_blob_path);
      await Promise.all(
        entries.map(async (entry) => {
          revokeBlobUrl(entry.url_blob_path);
          await get()
            .deleteArtFile(entry.path)
            .catch(() => undefined);
        }),
      );
      updateProject(set, project.uuid, (current) => ({ ...current, arts: emptyArts() }));
      return true;
    },

    async deleteArtFile(path) {
      const project = get().project;
      if (!path || !isShellApp() || !project || namesDefaultPartnerArt(path)) return true;
      const target = deletablePath(await projectOutRoot(project.uuid), path);
      if (!target) {
        get().addWarn("[delete] [deleteArtFile] → Refusing to delete a path outside the project's output folder | ", path);
        return true;
      }
      try {
        // A file that is already gone is not an error.
        if (await exists(target)) await remove(target);
      } catch (err) {
        get().addWarn("[delete] [deleteArtFile] → Error deleting file | ", path, err);
      }
      return true;
    },

    toggleFavouriteMarketingArt(index) {
      const project = get().project;
      if (!project) {
        get().addError("[favourite] [toggleFavouriteMarketingArt] → No project found to toggle favourite marketing art.");
        return;
      }
      publishArts(set, project.uuid, (arts) => {
        const list = arts.marketingArts ?? [];
        if (!list[index]) return {};
        return { marketingArts: list.map((entry, i) => (i === index ? { ...entry, favorite: !entry.favorite } : entry)) };
      });
    },

    moveArt(listType, fromIndex, toIndex) {
      const project = get().project;
      if (!project) {
        get().addError("[move] [moveArt] → No project found to move art.");
        return;
      }
      publishArts(set, project.uuid, (arts) => {
        const list = [...(arts[listType] ?? [])];
        if (!list[fromIndex]) return {};
        const [moved] = list.splice(fromIndex, 1);
        list.splice(toIndex, 0, moved);
        return { [listType]: list };
      });
    },

    moveScreenshot(fromIndex, toIndex) {
      const project = get().project;
      if (!project) {
        get().addError("[move] [moveScreenshot] → No project found to move art.");
        return;
      }
      publishArts(set, project.uuid, (arts) =>
        arrangeScreenshots({ marketingArts: arts.marketingArts ?? [], storeArts: arts.storeArts ?? [] }, (pairs) =>
          moveScreenshotIn(pairs, fromIndex, toIndex),
        ),
      );
    },

    toggleFavouriteScreenshot(index) {
      const project = get().project;
      if (!project) {
        get().addError("[favourite] [toggleFavouriteScreenshot] → No project found to toggle favourite marketing art.");
        return;
      }
      publishArts(set, project.uuid, (arts) => {
        const lists = { marketingArts: arts.marketingArts ?? [], storeArts: arts.storeArts ?? [] };
        if (!mayToggleFavourite(lists.marketingArts, index)) return {};
        return arrangeScreenshots(lists, (pairs) => toggleFavouriteIn(pairs, index, flipPair));
      });
    },

    saveAllArts: () => saveAllArts(get, set),
    renameArts: (name) => renameArts(get, set, name),
  };
};
