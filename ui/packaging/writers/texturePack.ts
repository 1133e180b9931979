// The texture pack writer: Content/resource_packs/{folderName}/ with its icon, manifest and
// texts, beside the texture content the import placed there.
import { join } from "../../shell/path";
import { isPlainSegment, toPlainSegment } from "../../model/safePaths";
import type { CheckResult } from "../../model/results";
import type { ArtEntry, PackManifest, PackRecord } from "../../model/types";
import { fillEmptyTexts, textureManifest, toPackJson } from "../packFormats";
import { NO_CHANGES, patchOf } from "../projectPatch";
import type { WriterContext, WriterOutcome } from "./context";
import { fillMissingUUIDs, fixHeaderVersion } from "./fixPackManifests";
import { saveIcon, writeTexts } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { keepOnlySubmissionFolders, ensureFolder, folderPath, Reporter } from "./report";

const FN = "packageTexturePack";
const ICON_FAILED: CheckResult = { success: false, message: "pack.errors.packaging.failedToSaveTextureIcon" };
const MANIFEST_FAILED: CheckResult = { success: false, message: "pack.errors.packaging.failedToSaveSkinManifestJSON" };
const TEXTS_FAILED: CheckResult = { success: false, message: "pack.errors.packaging.failedToSaveSkinTexts" };

async function saveTextureIcon(icon: ArtEntry | null, folder: string, files: ProjectFiles, report: Reporter): Promise<boolean> {
  if (!icon && report.force) return true;
  report.step("Saving Texture Icon [START] ");
  if (!icon) {
    report.fail("saveIcon", "Failed to save the Texture Icon");
    return false;
  }
  const saved = await saveIcon(icon, join(folder, "pack_icon.png"), files, report, {
    start: "Saving Texture Icon [START] ",
    startWithIcon: false,
    end: "Texture Icon saved",
    missing: "Failed to save the Texture Icon",
    writeFailureSuffix: " | ",
  });
  return saved;
}

async function saveTexts(texturePack: PackRecord, textsFolder: string, files: ProjectFiles, report: Reporter): Promise<boolean> {
  report.step("Saving TexturePack texts [START]");
  report.step("Saving TexturePack Lang Files [START] ");
  try {
    if (await files.exists(textsFolder)) report.step("TexturePack lang folder already exists");
    else {
      try {
        await files.mkdir(textsFolder);
        report.step("Created TexturePack lang folder");
      } catch (err) {
        report.fail("saveLang", "Failed to create TexturePack lang folder", err);
        return false;
      }
    }
  } catch (err) {
    report.fail("saveLang", "Failed to check if the TexturePack lang folder exists | ", err);
    return false;
  }
  report.step("Saving TexturePack Lang Files ");
  let ok: boolean;
  try {
    ok = await writeTexts(texturePack.texts, textsFolder, "texture", files, report, {
      folderFailed: "Failed to check if the TexturePack lang folder exists | ",
      fileFailed: () => "Failed to save texture pack language file | ",
      languagesFailed: "Failed to save the TexturePack languages.json file",
    });
  } catch (err) {
    report.fail("saveLang", "Failed to save TexturePack texts | ", err);
    return false;
  }
  report.step("Saving TexturePack Lang File");
  report.step("Saving TexturePack texts");
  return ok;
}

/**
 * The folder the pack's files lie in now: the one the last run wrote, else the one the import
 * copied the pack into ("Content/resource_packs/<folder>" of the record's path).
 */
function currentPackFolder(texturePack: PackRecord): string | undefined {
  if (texturePack.writtenFolderName) return texturePack.writtenFolderName;
  const prefix = "Content/resource_packs/";
  const path = texturePack.filePath ?? "";
  return path.startsWith(prefix) ? path.slice(prefix.length).split("/")[0] : undefined;
}

/**
 * The folder follows the pack's name. When the pack was renamed since the last run, or the
 * import placed it under another name (a mash-up's folder is named like its world), its folder
 * with everything in it moves to the new name; left in place it would go into the archive as a
 * second resource pack.
 */
async function moveRenamedPackFolder(
  texturePack: PackRecord,
  root: string,
  folderName: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<void> {
  // A stored project names the old folder: nothing it says may reach outside resource_packs.
  const previous = currentPackFolder(texturePack);
  if (!previous || previous === folderName || !isPlainSegment(previous)) return;
  const from = join(root, "Content", "resource_packs", previous);
  const to = join(root, "Content", "resource_packs", folderName);
  try {
    if (!(await files.exists(from))) return;
    if (await files.exists(to)) {
      report.step("Both the old and the new TexturePack folder exist, the old one stays | ", previous);
      return;
    }
    await files.rename(from, to);
    report.step("Moved the TexturePack folder after a rename | ", previous, folderName);
  } catch (err) {
    report.fail("saveFile", "Failed to move the renamed TexturePack folder | ", err);
  }
}

export async function packageTexturePack(context: WriterContext): Promise<WriterOutcome> {
  const { project, io, force } = context;
  const report = new Reporter(FN, context);
  const texturePack = project.texturePack;
  if (!io.inShell || !texturePack) {
    report.error(`[packaging] [${FN}] → Project or Texture Pack is null`);
    return { result: { success: false, message: "Project or Texture Pack is null" }, patch: NO_CHANGES };
  }
  let manifest: PackManifest | null = null;
  let writtenFolder: string | null = null;
  /** What this writer changed in the record, however far it got. */
  const outcome = (result: CheckResult): WriterOutcome => ({
    result,
    patch: patchOf({
      manifests: manifest ? [{ slot: "texturePack", before: texturePack.manifest, after: manifest }] : [],
      texturePackFolder: writtenFolder,
    }),
  });
  const { header } = texturePack.manifest;
  const texts = fillEmptyTexts(texturePack.texts, header.name, header.description);
  // The name comes from the project's name: one folder below resource_packs, whatever it says.
  const folderName = toPlainSegment(context.names.textureFolder, "resource_pack");
  const files = await ProjectFiles.of(project.uuid, io);
  const root = files.outputRoot;
  const packFolder = folderPath(root, "Content", "resource_packs", folderName);
  const textsFolder = folderPath(packFolder, "texts");
  await moveRenamedPackFolder(texturePack, root, folderName, files, report);
  report.step("Creating TexturePack Directories [START]");
  for (const path of [root, packFolder, textsFolder, folderPath(root, "Marketing Art"), folderPath(root, "Store Art")]) {
    await ensureFolder(files, path);
  }
  const iconSaved = await saveTextureIcon(project.arts.textureIcon, packFolder, files, report);
  report.step("Creating TexturePack Directories");
  if (!iconSaved && !force) return outcome(ICON_FAILED);

  report.step("Saving TexturePack manifest JSON [START]");
  const versioned = fixHeaderVersion(texturePack.manifest, force, "pack.errors.resourcePackNeedsVersion");
  if (!versioned.result.success) return outcome(versioned.result);
  manifest = versioned.manifest;
  try {
    manifest = await fillMissingUUIDs(versioned.manifest, io.uuids);
    await files.writeTextFile(join(packFolder, "manifest.json"), toPackJson(textureManifest(manifest)));
    // Kept with the identifiers, which the run writes back into the record the same way.
    writtenFolder = folderName;
    report.step("Saving TexturePack manifest JSON");
  } catch (err) {
    report.fail("saveManifest", "Failed to save TexturePack manifest JSON | ", err);
    if (!force) return outcome(MANIFEST_FAILED);
  }

  const textsSaved = await saveTexts({ ...texturePack, texts }, textsFolder, files, report);
  if (!textsSaved && !force) return outcome(TEXTS_FAILED);
  await keepOnlySubmissionFolders(files, report);
  return outcome({ success: true });
}
