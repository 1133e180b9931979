// Writing the project's images into the submission's art folders: first under the names the
// writer knows (saveArtFiles), then moved to their final names (moveArtFiles). Both read the
// arts of the project they are given and answer the entries they wrote or moved as a patch.
import { favouritesFirst } from "../model/artSet";
import { PackType } from "../model/enums";
import { getProjectNameFormatted } from "../model/projectName";
import type { CheckResult } from "../model/results";
import type { ArtEntry, Project, ProjectArts } from "../model/types";
import { join } from "../shell/path";
import { resolveInsideOut } from "./artPaths";
import type { PackagingIO } from "./io";
import { NO_CHANGES, patchOf, type ArtChange, type ProjectPatch } from "./projectPatch";
import type { LogFn } from "./writers";

export const MARKETING_FOLDER = "Marketing Art";
export const STORE_FOLDER = "Store Art";
const MIN_FAVOURITES = 5;
const THUMBNAIL_WIDTH = 800;
const THUMBNAIL_HEIGHT = 450;

const SAVE_FAILED: CheckResult = { success: false, message: "pack.errors.saveArtsError" };

export interface ArtLog {
  error: LogFn;
  warn: LogFn;
}

export interface ArtOutcome {
  result: CheckResult;
  patch: ProjectPatch;
}

type ArtIO = Pick<PackagingIO, "inShell" | "files" | "paths" | "images">;

type Outcome = "written" | "skipped" | "failed";

const outRootOf = async (io: ArtIO, uuid: string) => join(await io.paths.projectFolder(uuid), "out");

export async function saveArtFiles(project: Project, io: ArtIO, log: ArtLog): Promise<ArtOutcome> {
  const arts = project.arts;
  const refused = (result: CheckResult): ArtOutcome => ({ result, patch: NO_CHANGES });
  if (project.packType !== PackType.SKIN) {
    const favourites = (arts.marketingArts ?? []).filter((entry) => entry.favorite).length;
    if (favourites < MIN_FAVOURITES) {
      log.error("[saveArts] [saveAllArts] → Not enough favorite marketing arts");
      return refused({ success: false, message: "pack.errors.notEnoughFavoriteMarketing" });
    }
  }
  if (!io.inShell) return refused({ success: false, message: "bw.unknownError" });

  const outRoot = await outRootOf(io, project.uuid);
  for (const folder of [MARKETING_FOLDER, STORE_FOLDER]) {
    const path = join(outRoot, folder);
    if (!(await io.files.exists(path))) await io.files.mkdir(path, { recursive: true });
  }
  const name = getProjectNameFormatted(project, project.packType);
  if (name === undefined) {
    log.error("[saveArts] [saveAllArts] → ProjectName Undefined");
    return refused({ success: false, message: "pack.errors.packNeedName" });
  }

  const written: ArtChange[] = [];
  let thumbnail: ArtEntry | null = null;

  /** Writes the entry's bytes when it has some and the place is free; its path follows. */
  async function write(entry: ArtEntry | null, relative: string): Promise<Outcome> {
    if (!entry?.file) return "skipped";
    const target = join(outRoot, relative);
    try {
      if (await io.files.exists(target)) return "skipped";
      await io.files.writeFile(target, await io.images.jpegBytes(entry.file));
      written.push({ from: entry, to: { ...entry, path: target } });
      return "written";
    } catch (err) {
      log.warn("[saveArts] [saveAllArts] → Error writing art | ", target, err);
      return "failed";
    }
  }

  async function writeKeyArtAndThumbnail(): Promise<Outcome> {
    const keyArt = arts.keyArt;
    const outcome = await write(keyArt, join(STORE_FOLDER, `${name}_MarketingKeyArt.jpg`));
    if (outcome !== "written" || !keyArt) return outcome;
    const fileName = `${name}_Thumbnail_0.jpg`;
    const target = join(outRoot, STORE_FOLDER, fileName);
    try {
      const drawn = await io.images.thumbnail(keyArt, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT);
      await io.files.writeFile(target, drawn.bytes);
      thumbnail = {
        url_blob_path: drawn.url,
        file: new File([drawn.bytes], fileName, { type: "image/jpeg" }),
        path: target,
        virtual_path: "",
      };
      return "written";
    } catch (err) {
      log.warn("[saveArts] [saveAllArts] → Error writing the thumbnail | ", target, err);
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
  // The screenshots keep the favourites-first order they were written in.
  const patch = patchOf({ arts: written, favouritesFirst: true, thumbnail });
  return { result: outcomes.includes("failed") ? SAVE_FAILED : { success: true }, patch };
}

/** The final place of each written image, relative to the output root. */
function moveTargets(arts: ProjectArts, name: string): Array<[ArtEntry | null, string]> {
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

export async function moveArtFiles(project: Project, name: string, io: ArtIO, log: ArtLog): Promise<ArtOutcome> {
  if (!io.inShell) return { result: { success: false, message: "bw.unknownError" }, patch: NO_CHANGES };
  const outRoot = await outRootOf(io, project.uuid);
  const moved: ArtChange[] = [];
  let failed = false;
  for (const [entry, relative] of moveTargets(project.arts, name)) {
    if (!entry?.path) continue;
    const source = resolveInsideOut(outRoot, entry.path);
    if (!source) {
      log.warn("[rename] [renameArts] → Refusing an art path outside the project's output folder | ", entry.path);
      failed = true;
      continue;
    }
    const target = join(outRoot, relative);
    try {
      if (!(await io.files.exists(source))) continue;
      if (source !== target) await io.files.rename(source, target);
      moved.push({ from: entry, to: { ...entry, path: target } });
    } catch (err) {
      log.warn("[rename] [renameArts] → Error renaming art | ", source, err);
      failed = true;
    }
  }
  return { result: failed ? SAVE_FAILED : { success: true }, patch: patchOf({ arts: moved }) };
}
