// Writing the project's images into the submission's art folders at packaging: first under
// the names the writer knows (saveAllArts), then moved to their final names (renameArts).
import { PackType } from "../../model/enums";
import { getProjectNameFormatted } from "../../model/projectName";
import type { CheckResult } from "../../model/results";
import type { ArtEntry, ProjectArts } from "../../model/types";
import { convertToJpg, downscaleImage } from "../../packaging/images";
import { isShellApp } from "../../shell/core";
import { exists, mkdir, rename, writeFile } from "../../shell/fs";
import { join } from "../../shell/path";
import type { AppState } from "../storeTypes";
import { projectOutRoot, resolveInsideOut } from "./artPaths";
import { hasJpegBytes } from "./conversion";
import { favouritesFirst, publishArts, replaceEntries } from "./publish";

type Get = () => AppState;
type Set = Parameters<typeof publishArts>[0];

export const MARKETING_FOLDER = "Marketing Art";
export const STORE_FOLDER = "Store Art";
const MIN_FAVOURITES = 5;
const THUMBNAIL_WIDTH = 800;
const THUMBNAIL_HEIGHT = 450;

const SAVE_FAILED: CheckResult = { success: false, message: "pack.errors.saveArtsError" };

/** Every art file is a JPEG on disk, whatever an imported entry holds in memory. */
async function jpegBytes(file: File): Promise<Uint8Array> {
  const jpeg = (await hasJpegBytes(file)) ? file : await convertToJpg(file, file.name);
  return new Uint8Array(await jpeg.arrayBuffer());
}

type Outcome = "written" | "skipped" | "failed";

export async function saveAllArts(get: Get, set: Set): Promise<CheckResult> {
  const { project, addError, addWarn } = get();
  if (!project) {
    addError("[saveArts] [saveAllArts] → No project found to save arts");
    return { success: false, message: "pack.errors.noPack" };
  }
  const arts = project.arts;
  if (project.packType !== PackType.SKIN) {
    const favourites = (arts.marketingArts ?? []).filter((entry) => entry.favorite).length;
    if (favourites < MIN_FAVOURITES) {
      addError("[saveArts] [saveAllArts] → Not enough favorite marketing arts");
      return { success: false, message: "pack.errors.notEnoughFavoriteMarketing" };
    }
  }
  if (!isShellApp()) return { success: false, message: "bw.unknownError" };

  const outRoot = await projectOutRoot(project.uuid);
  for (const folder of [MARKETING_FOLDER, STORE_FOLDER]) {
    const path = join(outRoot, folder);
    if (!(await exists(path))) await mkdir(path, { recursive: true });
  }
  const name = getProjectNameFormatted(project, project.packType);
  if (name === undefined) {
    addError("[saveArts] [saveAllArts] → ProjectName Undefined");
    return { success: false, message: "pack.errors.packNeedName" };
  }

  const replacements = new Map<ArtEntry, ArtEntry>();
  let thumbnail: ArtEntry | null = null;

  /** Writes the entry's bytes when it has some and the place is free; its path follows. */
  async function write(entry: ArtEntry | null, relative: string): Promise<Outcome> {
    if (!entry?.file) return "skipped";
    const target = join(outRoot, relative);
    try {
      if (await exists(target)) return "skipped";
      await writeFile(target, await jpegBytes(entry.file));
      replacements.set(entry, { ...entry, path: target });
      return "written";
    } catch (err) {
      addWarn("[saveArts] [saveAllArts] → Error writing art | ", target, err);
      return "failed";
    }
  }

  async function writeKeyArtAndThumbnail(): Promise<Outcome> {
    const written = await write(arts.keyArt, join(STORE_FOLDER, `${name}_MarketingKeyArt.jpg`));
    if (written !== "written" || !arts.keyArt) return written;
    const fileName = `${name}_Thumbnail_0.jpg`;
    const target = join(outRoot, STORE_FOLDER, fileName);
    try {
      const drawn = await downscaleImage(arts.keyArt, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, "image/jpeg");
      const bytes = new Uint8Array(await drawn.file!.arrayBuffer());
      await writeFile(target, bytes);
      thumbnail = {
        url_blob_path: drawn.url_blob_path,
        file: new File([bytes], fileName, { type: "image/jpeg" }),
        path: target,
        virtual_path: "",
      };
      return "written";
    } catch (err) {
      addWarn("[saveArts] [saveAllArts] → Error writing the thumbnail | ", target, err);
      return "failed";
    }
  }

  const marketing = favouritesFirst(arts.marketingArts ?? []);
  const outcomes = await Promise.all([
    writeKeyArtAndThumbnail(),
    write(arts.partnerArt, `${name}_PartnerArt.jpg`),
    write(arts.packIcon, `${name}_packicon_0.jpg`),
    ...marketing.map((entry, i) => write(entry, `${name}_MarketingScreenshot_${i}.jpg`)),
    ...(arts.storeArts ?? []).map((entry, i) => write(entry, `${name}_screenshot_${i}.jpg`)),
    write(arts.panorama, `${name}_panorama_0.jpg`),
  ]);

  const madeThumbnail: ArtEntry | null = thumbnail;
  publishArts(set, project.uuid, (current) => {
    // The screenshots keep the favourites-first order they were written in.
    const sorted = { ...current, marketingArts: favouritesFirst(current.marketingArts ?? []) };
    return {
      marketingArts: sorted.marketingArts,
      ...replaceEntries(sorted, replacements),
      ...(madeThumbnail ? { thumbnail: madeThumbnail } : {}),
    };
  });
  return outcomes.includes("failed") ? SAVE_FAILED : { success: true };
}

/** The final place of each written image, relative to the output root. */
function renameTargets(arts: ProjectArts, name: string): Array<[ArtEntry | null, string]> {
  return [
    [arts.keyArt, join(MARKETING_FOLDER, `${name}_MarketingKeyArt.jpg`)],
    [arts.thumbnail, join(STORE_FOLDER, `${name}_Thumbnail_0.jpg`)],
    [arts.partnerArt, join(MARKETING_FOLDER, `${name}_PartnerArt.jpg`)],
    [arts.packIcon, join(STORE_FOLDER, `${name}_packicon_0.jpg`)],
    [arts.panorama, join(STORE_FOLDER, `${name}_panorama.jpg`)],
    ...favouritesFirst(arts.marketingArts ?? []).map(
      (entry, i): [ArtEntry, string] => [entry, join(MARKETING_FOLDER, `${name}_MarketingScreenshot_${i}.jpg`)],
    ),
    ...(arts.storeArts ?? []).map((entry, i): [ArtEntry, string] => [entry, join(STORE_FOLDER, `${name}_screenshot_${i}.jpg`)]),
  ];
}

export async function renameArts(get: Get, set: Set, name: string): Promise<CheckResult> {
  const { project, addError, addWarn } = get();
  if (!project) {
    addError("[rename] [renameArts] → No project found to rename arts");
    return { success: false, message: "pack.errors.noPack" };
  }
  if (!isShellApp()) return { success: false, message: "bw.unknownError" };
  const outRoot = await projectOutRoot(project.uuid);
  const replacements = new Map<ArtEntry, ArtEntry>();
  let failed = false;
  for (const [entry, relative] of renameTargets(project.arts, name)) {
    if (!entry?.path) continue;
    const source = resolveInsideOut(outRoot, entry.path);
    if (!source) {
      addWarn("[rename] [renameArts] → Refusing an art path outside the project's output folder | ", entry.path);
      failed = true;
      continue;
    }
    const target = join(outRoot, relative);
    try {
      if (!(await exists(source))) continue;
      if (source !== target) await rename(source, target);
      replacements.set(entry, { ...entry, path: target });
    } catch (err) {
      addWarn("[rename] [renameArts] → Error renaming art | ", source, err);
      failed = true;
    }
  }
  publishArts(set, project.uuid, (current) => replaceEntries(current, replacements));
  return failed ? SAVE_FAILED : { success: true };
}
