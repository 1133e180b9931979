// The add-on writer: Content/behavior_packs/{folder}/ and Content/resource_packs/{folder}/.
import { isShellApp } from "../../shell/core";
import { join } from "../../shell/path";
import type { CheckResult } from "../../model/results";
import type { ArtEntry, PackRecord, Project } from "../../model/types";
import { addonBehaviorManifest, addonResourceManifest, fillEmptyTexts, toPackJson } from "../packFormats";
import { fixPackManifests } from "./fixPackManifests";
import { archiveLines, linkedIconLines, linkedTextsStep } from "./mapPack";
import { extractArchive, packFolderName, saveIcon } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { ensureFolder, folderPath, Reporter, type LogFn, type SetErrorFn } from "./report";
import { finishPackStages, runStage } from "./stage";

const FN = "packageAddonPack";

async function manifestStep(
  pack: PackRecord,
  folder: string,
  side: "Resource" | "Behavior",
  files: ProjectFiles,
  report: Reporter,
): Promise<boolean> {
  report.step(`Saving ${side} Pack Manifest [START]`);
  const shaped = side === "Resource" ? addonResourceManifest(pack.manifest) : addonBehaviorManifest(pack.manifest);
  try {
    await files.writeTextFile(join(folder, "manifest.json"), toPackJson(shaped));
  } catch (err) {
    report.fail("saveManifest", `Failed to save the ${side} Pack Manifest`, err);
    return false;
  }
  if (side === "Resource") report.step("Resource Pack Manifest saved");
  return true;
}

export async function packageAddonPack(
  project: Project | null,
  setError: SetErrorFn,
  resourcePackIcon: ArtEntry | null,
  behaviorPackIcon: ArtEntry | null,
  logError: LogFn,
  logInfo: LogFn,
  force = false,
): Promise<CheckResult> {
  const report = new Reporter(FN, logError, logInfo, setError, force);
  const addon = project?.addonPack;
  if (!isShellApp() || !project || !project.packAnalysis || (!addon && !force)) {
    report.error(`[packaging] [${FN}] → Project or Addon Pack is null`);
    return { success: false, message: "Project or Addon Pack is null" };
  }
  if (!addon) return { success: false, message: "bw.addonPackNotFound", type: "error" };
  const { resourcePack: rp, behaviorPack: bp } = addon;
  /** The pack with the texts it is written with. */
  const written = (pack: PackRecord): PackRecord => ({
    ...pack,
    texts: fillEmptyTexts(pack.texts, pack.manifest.header.name, pack.manifest.header.description),
  });
  const files = await ProjectFiles.of(project.uuid);
  const root = files.outputRoot;
  const content = folderPath(root, "Content");
  const bpFolder = folderPath(content, "behavior_packs", packFolderName(bp));
  const rpFolder = folderPath(content, "resource_packs", packFolderName(rp));
  report.step("Creating Map Pack Directories [START]");
  await ensureFolder(files, root);
  await ensureFolder(files, content);
  if (bp) await ensureFolder(files, bpFolder);
  if (rp) await ensureFolder(files, rpFolder);
  await ensureFolder(files, folderPath(root, "Marketing Art"));
  await ensureFolder(files, folderPath(root, "Store Art"));
  report.step("Creating Map Pack Directories");

  report.step("Fixing Map Pack Manifests [START]");
  const fixed = await fixPackManifests(addon, force);
  report.step("Fixing Map Pack Manifests");
  if (!fixed.success) return fixed;

  const resourceStage = runStage(report, "resource", rp && {
    archive: () => extractArchive(rp, rpFolder, files, "resource", report, archiveLines("Resource", true)),
    steps: [
      () => saveIcon(resourcePackIcon, join(rpFolder, "pack_icon.png"), files, report, linkedIconLines("Resource", " | error:")),
      () => manifestStep(rp, rpFolder, "Resource", files, report),
      () => linkedTextsStep(written(rp), rpFolder, "Resource", files, report),
    ],
  });
  report.step("Starting to save Behavior Pack File");
  if (!bp) report.step("No Behavior Pack to save");
  const behaviorStage = runStage(report, "behavior", bp && {
    archive: () => extractArchive(bp, bpFolder, files, "behavior", report, archiveLines("Behavior", true)),
    steps: [
      async () => {
        report.step("Saving Behavior Pack Icon, Manifest, and Languages [START]");
        return saveIcon(behaviorPackIcon, join(bpFolder, "pack_icon.png"), files, report, linkedIconLines("Behavior", " | error:"));
      },
      () => manifestStep(bp, bpFolder, "Behavior", files, report),
      () => linkedTextsStep(written(bp), bpFolder, "Behavior", files, report),
    ],
    afterSteps: () => report.step("Saving Behavior Pack Icon, Manifest, and Languages"),
  });

  return finishPackStages(report, { resource: resourceStage, behavior: behaviorStage }, files, force);
}
