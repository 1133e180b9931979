// Importing skin images into the skin pack, from the "Import Skins" chooser or dropped on the
// list: both hand their files here.
//
// Skins need transparency (the overlay layer, the slim arms), so only PNG images become skins;
// a JPEG gets through the chooser and is then refused with a toast naming it, and ".PNG" is as
// good as ".png". A skin is 64 x 64 or 128 x 128: the first one sets the pack's resolution, a
// later one of the other size is taken with a warning, any other size is dropped. Each skin's
// name comes from its file name, and never gives the texture file or working file of another
// skin: a clash is numbered ("Knight 2") and the user told.
import { toast } from "sonner";
import type { Project, SkinEntry, SkinModel, SkinResolution } from "../../model/types";
import { projectOutRoot } from "../../packaging/artPaths";
import { loadImage } from "../../packaging/images";
import { detectSkinType } from "../../packaging/skins";
import { toPlainSegment } from "../../model/safePaths";
import { isShellApp } from "../../shell/core";
import { exists, mkdir, writeFile } from "../../shell/fs";
import { join } from "../../shell/path";
import { useAppStore } from "../../store";
import { SKIN_PACK_FOLDER } from "../../store/editing/folders";
import { reportSaveFailure } from "../../store/projectSaves";
import { updateProject } from "../../store/updateProject";
import { distinctSkinName } from "../../packaging/skinNames";
import { announceRenamedSkin } from "./skinActions";
import { isSkinNameTaken, skinNameFromFileName, withAddedSkins } from "./skinListEdits";

const IMAGE_TYPES = new Set(["image/png", "image/jpeg", "image/jpg"]);
const SIZES: ReadonlyMap<number, SkinResolution> = new Map([
  [64, "64x64"],
  [128, "128x128"],
]);
const LOG = "[uploadImages] [onUploadMultipleSkinFiles] → ";
const store = () => useAppStore.getState();

/** What the import asks of the page while it runs. */
export interface SkinImportView {
  /** Shows or hides the "Loading Skins..." text over the preview. */
  setLoading(loading: boolean): void;
  /** Shows a skin in the 3D preview. */
  preview(skin: SkinEntry): Promise<void>;
}

/** The part of a file name after its last dot, as written. */
const extensionOf = (name: string): string => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
};

const isPng = (file: File) => extensionOf(file.name).toLowerCase() === "png";

function sizeToast(correctSize: string): void {
  toast.error(store().t("pack.errors.imageTooSmall", { correctSize }), { id: "skin-image-too-small", closeButton: true });
}

/** Whether a working file of the pack's folder is already written for another skin. */
function hasWorkingFile(list: readonly SkinEntry[], path: string): boolean {
  const wanted = path.toLowerCase();
  return list.some((skin) => skin.file_path.toLowerCase() === wanted);
}

interface Batch {
  /** The pack's skins and the ones taken so far: names and files must differ from all. */
  known: SkinEntry[];
  added: SkinEntry[];
  resolution: SkinResolution | null;
}

/** Turns one chosen file into a skin entry, or null when it is refused. */
async function takeFile(file: File, folder: string, batch: Batch): Promise<SkinEntry | null> {
  const { t } = store();
  if (!isPng(file)) {
    toast.error(t("pack.errors.skinNotPng", { fileName: file.name }), { id: `skin-not-png-${file.name}`, closeButton: true });
    return null;
  }
  let image: HTMLImageElement;
  try {
    image = await loadImage(file);
  } catch (err) {
    store().addError(`${LOG}Error loading image | `, file.name, err);
    return null;
  }
  const size = image.width === image.height ? SIZES.get(image.width) : undefined;
  if (!size) {
    URL.revokeObjectURL(image.src);
    sizeToast(batch.resolution ?? "64x64");
    return null;
  }
  if (!batch.resolution) batch.resolution = size;
  else if (batch.resolution !== size) sizeToast(batch.resolution);

  const model: SkinModel = (await detectSkinType(image, size === "64x64")) === "Alex" ? "slim" : "default";
  const wanted = skinNameFromFileName(file.name);
  const draft: SkinEntry = { name: wanted, model, price: "paid", file_name: "", file_path: "", url_blob_path: image.src, file };
  const pathOf = (name: string) => join(folder, toPlainSegment(`${name}.png`, "skin.png"));
  const name = distinctSkinName(
    wanted,
    (candidate) => isSkinNameTaken(batch.known, draft, candidate) || hasWorkingFile(batch.known, pathOf(candidate)),
  );
  if (name !== wanted) announceRenamedSkin(wanted, name);
  const file_name = `${name}.png`;
  const skin: SkinEntry = { ...draft, name, file_name, file_path: pathOf(name) };
  batch.known.push(skin);
  batch.added.push(skin);
  return skin;
}

async function ensureFolder(path: string): Promise<void> {
  if (!(await exists(path))) await mkdir(path, { recursive: true });
}

/** Writes each new skin's image to its working file; a failed write is logged, the skin kept. */
async function writeSkinFiles(skins: readonly SkinEntry[]): Promise<void> {
  for (const skin of skins) {
    try {
      if (skin.file) await writeFile(skin.file_path, new Uint8Array(await skin.file.arrayBuffer()));
    } catch (err) {
      store().addError(`${LOG}Error writing skin file | `, skin.file_path, err);
    }
  }
}

/**
 * Imports `files` into the current project's skin pack. Answers the skins added, in order
 * (none when the files were refused or the feature is unavailable here).
 */
export async function importSkinFiles(files: readonly File[], view: SkinImportView): Promise<SkinEntry[]> {
  const { t } = store();
  if (files.some((file) => !IMAGE_TYPES.has(file.type))) {
    toast.error(t("project.views.art.errors.imageInvalidFormat"));
    return [];
  }
  const project = store().project;
  if (!isShellApp() || !project?.skinPack) {
    toast.error(t("pack.errors.featureNotAvailable"), { id: "skin-feature-not-available", closeButton: true });
    return [];
  }
  view.setLoading(true);
  try {
    return await importInto(project, files, view);
  } catch (err) {
    store().addError(`${LOG}Error processing files | `, err);
    return [];
  } finally {
    view.setLoading(false);
  }
}

async function importInto(project: Project, files: readonly File[], view: SkinImportView): Promise<SkinEntry[]> {
  const folder = join(await projectOutRoot(project.uuid), SKIN_PACK_FOLDER);
  await ensureFolder(folder);
  const pack = store().project?.skinPack ?? project.skinPack;
  const batch: Batch = { known: [...(pack?.skinList ?? [])], added: [], resolution: pack?.skinResolution ?? null };
  for (const file of files) await takeFile(file, folder, batch);
  if (batch.added.length === 0) return [];

  const published = updateProject(
    (update) => useAppStore.setState(update),
    project.uuid,
    (current) =>
      current.skinPack ? { ...current, skinPack: withAddedSkins(current.skinPack, batch.added, batch.resolution) } : current,
  );
  if (!published) return [];
  await writeSkinFiles(batch.added);
  for (const skin of batch.added) {
    store().updateSkin(skin);
    await view.preview(skin);
  }
  view.setLoading(false);
  // The skins are in: a failed save is reported, not taken for a failed import.
  await store()
    .saveAllData()
    .catch((err: unknown) => reportSaveFailure(store(), "importSkins", err));
  return batch.added;
}
