// The skin pack writer: Content/skin_pack/ with the cleaned textures, skins.json, the
// manifest and the texts.
import { join } from "../../shell/path";
import { childPath } from "../../model/safePaths";
import type { CheckResult } from "../../model/results";
import type { PackManifest, SkinPackRecord } from "../../model/types";
import type { PackagingImages } from "../io";
import { skinManifest, skinsJson, toPackJson } from "../packFormats";
import { NO_CHANGES, patchOf, type SkinFileChange } from "../projectPatch";
import { formatSkinFilePath } from "../skinNames";
import type { WriterContext, WriterOutcome } from "./context";
import { fillMissingUUIDs, fixHeaderVersion, type UUIDSource } from "./fixPackManifests";
import { writeTexts } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { keepOnlySubmissionFolders, ensureFolder, folderPath, Reporter } from "./report";

const FN = "packageSkinPack";

/** Writes the cleaned textures; every skin written is recorded in `written`. */
async function saveSkins(
  skinPack: SkinPackRecord,
  folder: string,
  images: PackagingImages,
  written: SkinFileChange[],
  files: ProjectFiles,
  report: Reporter,
): Promise<CheckResult> {
  report.step("Saving skin files [START]");
  try {
    await images.prepareSkinMasks();
    const outcomes = await Promise.allSettled(
      skinPack.skinList.map(async (skin) => {
        const target = childPath(folder, formatSkinFilePath(skin.name, skin.model));
        await files.writeFile(target, await images.cleanSkinTexture(skin, skinPack.skinResolution));
        written.push({ skin, filePath: target });
      }),
    );
    const lost = outcomes.filter((outcome): outcome is PromiseRejectedResult => outcome.status === "rejected");
    if (lost.length > 0) {
      // The others are written; a forced run goes on without the lost ones.
      report.fail("saveSkins", "Failed to save skin files: ", lost.map((outcome) => outcome.reason));
      if (!report.force) return { success: false, message: "pack.errors.packaging.failedToSaveSkinFiles" };
    }
  } catch (err) {
    report.fail("saveSkins", "Failed to save skin files: ", err);
    return { success: false, message: "pack.errors.packaging.failedToSaveSkinFiles" };
  }
  report.step("Saved skin files");
  return { success: true };
}

async function saveSkinsJson(
  skinPack: SkinPackRecord,
  folder: string,
  name: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<CheckResult> {
  report.step("Saving skin JSON [START]");
  try {
    await files.writeTextFile(join(folder, "skins.json"), skinsJson(skinPack.skinList, name));
  } catch (err) {
    report.fail("saveJSON", "Failed to save skin JSON | ", err);
    return { success: false, message: "pack.errors.packaging.failedToSaveSkinJSON" };
  }
  report.step("Saved skin JSON");
  return { success: true };
}

/** Writes the manifest; the fixed manifest it wrote, or would have, goes to `fixed`. */
async function saveManifest(
  skinPack: SkinPackRecord,
  folder: string,
  name: string,
  uuids: UUIDSource,
  fixed: { manifest?: PackManifest },
  files: ProjectFiles,
  report: Reporter,
): Promise<CheckResult> {
  report.step("Saving skin manifest JSON [START]");
  const versioned = fixHeaderVersion(skinPack.manifest, report.force, "pack.errors.skinPackNeedsVersion");
  fixed.manifest = versioned.manifest;
  if (!versioned.result.success) return versioned.result;
  try {
    fixed.manifest = await fillMissingUUIDs(versioned.manifest, uuids);
    await files.writeTextFile(join(folder, "manifest.json"), toPackJson(skinManifest(fixed.manifest, name)));
  } catch (err) {
    report.fail("saveManifest", "Failed to save skin manifest JSON | ", err);
    return { success: false, message: "pack.errors.packaging.failedToSaveSkinManifestJSON" };
  }
  report.step("Saving skin manifest JSON");
  return { success: true };
}

async function saveTexts(
  skinPack: SkinPackRecord,
  textsFolder: string,
  name: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<CheckResult> {
  report.step("Saving skin texts [START]");
  report.step("Saving Skin Pack Lang Files [START] ");
  let ok: boolean;
  try {
    ok = await writeTexts(
      skinPack.texts,
      textsFolder,
      "skin",
      files,
      report,
      {
        folderFailed: "Failed to check if the Skin Pack lang folder exists | ",
        fileFailed: () => "Failed to save the Skin Pack lang file | ",
        languagesFailed: "Failed to save the Skin Pack languages.json file",
      },
      name,
    );
  } catch (err) {
    report.fail("saveLang", "Failed to save skin texts: ", err);
    return { success: false, message: "pack.errors.packaging.failedToSaveSkinTexts" };
  }
  if (!ok && !report.force) return { success: false, message: "pack.errors.packaging.failedToSaveSkinTexts" };
  report.step("Saving Skin Pack Lang File");
  report.step("Saving skin texts");
  return { success: true };
}

export async function packageSkinPack(context: WriterContext): Promise<WriterOutcome> {
  const { project, io, force } = context;
  const name = context.names.pack;
  const report = new Reporter(FN, context);
  const skinPack = project.skinPack;
  if (!io.inShell || !skinPack) {
    report.error(`[packaging] [${FN}] → Project or Skin Pack is null`);
    return { result: { success: false, message: "Project or Skin Pack is null" }, patch: NO_CHANGES };
  }
  const written: SkinFileChange[] = [];
  const fixed: { manifest?: PackManifest } = {};
  /** What this writer changed in the record, however far it got. */
  const changes = () =>
    patchOf({
      skinFiles: written,
      manifests:
        fixed.manifest && fixed.manifest !== skinPack.manifest
          ? [{ slot: "skinPack", before: skinPack.manifest, after: fixed.manifest }]
          : [],
    });
  const files = await ProjectFiles.of(project.uuid, io);
  const root = files.outputRoot;
  const skinFolder = folderPath(root, "Content", "skin_pack");
  const textsFolder = folderPath(skinFolder, "texts");
  const marketing = folderPath(root, "Marketing Art");
  const store = folderPath(root, "Store Art");
  report.line(`[${FN}] [appDataDirPath] → `, await io.paths.appDataDir());
  report.line(`[${FN}] [defaultProjectPath] → `, root);
  report.line(`[${FN}] [defaultSkinContentPath] → `, skinFolder);
  report.line(`[${FN}] [defaultSkinTextsPath] → `, textsFolder);
  report.line(`[${FN}] [defaultMarketingArtPath] → `, marketing);
  report.line(`[${FN}] [defaultStoreArtPath] → `, store);

  report.step("Creating Skin Pack Directories [START]");
  report.line(`[${FN}] [exists] → ${String(await files.exists(root))}`);
  const folders: Array<[string, string]> = [
    [root, "defaultProjectPath"],
    [skinFolder, "defaultSkinContentPath"],
    [marketing, "defaultMarketingArtPath"],
    [store, "defaultStoreArtPath"],
    [textsFolder, "defaultSkinTextsPath"],
  ];
  for (const [path, label] of folders) {
    if (await ensureFolder(files, path)) report.line(`[${FN}] [created ${label}] → ${path}`);
  }

  const steps = [
    () => saveSkins(skinPack, skinFolder, io.images, written, files, report),
    () => saveSkinsJson(skinPack, skinFolder, name, files, report),
    () => saveManifest(skinPack, skinFolder, name, io.uuids, fixed, files, report),
    () => saveTexts(skinPack, textsFolder, name, files, report),
  ];
  for (const step of steps) {
    const result = await step();
    if (!result.success && !force) return { result, patch: changes() };
  }
  await keepOnlySubmissionFolders(files, report);
  return { result: { success: true }, patch: changes() };
}
