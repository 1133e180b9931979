// The skin pack writer: Content/skin_pack/ with the cleaned textures, skins.json, the
// manifest and the texts.
import { isShellApp } from "../../shell/core";
import { appDataDir, join } from "../../shell/path";
import { childPath } from "../../model/safePaths";
import type { CheckResult } from "../../model/results";
import type { Project, SkinPackRecord } from "../../model/types";
import { skinManifest, skinsJson, toPackJson } from "../packFormats";
import { formatSkinFilePath } from "../skinNames";
import { fillMissingUUIDs, fixHeaderVersion } from "./fixPackManifests";
import { writeTexts } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { clearUnnecesaryDirectories, ensureFolder, folderPath, Reporter, type LogFn, type SetErrorFn } from "./report";
import { cleanSkinTexture, prepareSkinMasks } from "./skinTexture";

const FN = "packageSkinPack";

async function saveSkins(skinPack: SkinPackRecord, folder: string, files: ProjectFiles, report: Reporter): Promise<CheckResult> {
  report.step("Saving skin files [START]");
  try {
    await prepareSkinMasks();
    const outcomes = await Promise.allSettled(
      skinPack.skinList.map(async (skin) => {
        const target = childPath(folder, formatSkinFilePath(skin.name, skin.model));
        await files.writeFile(target, await cleanSkinTexture(skin, skinPack.skinResolution));
        skin.file_path = target;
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

async function saveManifest(
  skinPack: SkinPackRecord,
  folder: string,
  name: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<CheckResult> {
  report.step("Saving skin manifest JSON [START]");
  const versioned = fixHeaderVersion(skinPack.manifest, report.force, "pack.errors.skinPackNeedsVersion");
  if (!versioned.success) return versioned;
  try {
    await fillMissingUUIDs(skinPack.manifest);
    await files.writeTextFile(join(folder, "manifest.json"), toPackJson(skinManifest(skinPack.manifest, name)));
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

export async function packageSkinPack(
  project: Project | null,
  logError: LogFn,
  logInfo: LogFn,
  name: string,
  setError: SetErrorFn,
  force = false,
): Promise<CheckResult> {
  const report = new Reporter(FN, logError, logInfo, setError, force);
  const skinPack = project?.skinPack;
  if (!isShellApp() || !project || !skinPack) {
    report.error(`[packaging] [${FN}] → Project or Skin Pack is null`);
    return { success: false, message: "Project or Skin Pack is null" };
  }
  const files = await ProjectFiles.of(project.uuid);
  const root = files.outputRoot;
  const skinFolder = folderPath(root, "Content", "skin_pack");
  const textsFolder = folderPath(skinFolder, "texts");
  const marketing = folderPath(root, "Marketing Art");
  const store = folderPath(root, "Store Art");
  report.line(`[${FN}] [appDataDirPath] → `, await appDataDir());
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
    () => saveSkins(skinPack, skinFolder, files, report),
    () => saveSkinsJson(skinPack, skinFolder, name, files, report),
    () => saveManifest(skinPack, skinFolder, name, files, report),
    () => saveTexts(skinPack, textsFolder, name, files, report),
  ];
  for (const step of steps) {
    const result = await step();
    if (!result.success && !force) return result;
  }
  await clearUnnecesaryDirectories(files, report);
  return { success: true };
}
