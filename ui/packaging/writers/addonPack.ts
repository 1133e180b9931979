// The add-on writer: Content/behavior_packs/{folder}/ and Content/resource_packs/{folder}/.
import { join } from "../../shell/path";
import type { PackRecord } from "../../model/types";
import { addonBehaviorManifest, addonResourceManifest, fillEmptyTexts, toPackJson } from "../packFormats";
import { containerChanges, NO_CHANGES, patchOf } from "../projectPatch";
import type { WriterContext, WriterOutcome } from "./context";
import { fixPackManifests } from "./fixPackManifests";
import { archiveLines, linkedIconLines, linkedTextsStep } from "./mapPack";
import { extractArchive, packFolderName, saveIcon } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { ensureFolder, folderPath, Reporter } from "./report";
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

export async function packageAddonPack(context: WriterContext): Promise<WriterOutcome> {
  const { project, io, force } = context;
  const { resourcePack: resourcePackIcon, behaviorPack: behaviorPackIcon } = context.icons;
  const report = new Reporter(FN, context);
  const stored = project.addonPack;
  if (!io.inShell || !project.packAnalysis || (!stored && !force)) {
    report.error(`[packaging] [${FN}] → Project or Addon Pack is null`);
    return { result: { success: false, message: "Project or Addon Pack is null" }, patch: NO_CHANGES };
  }
  if (!stored) return { result: { success: false, message: "bw.addonPackNotFound", type: "error" }, patch: NO_CHANGES };
  const { resourcePack: storedRp, behaviorPack: storedBp } = stored;
  /** The pack with the texts it is written with. */
  const written = (pack: PackRecord): PackRecord => ({
    ...pack,
    texts: fillEmptyTexts(pack.texts, pack.manifest.header.name, pack.manifest.header.description),
  });
  const files = await ProjectFiles.of(project.uuid, io);
  const root = files.outputRoot;
  const content = folderPath(root, "Content");
  const bpFolder = folderPath(content, "behavior_packs", packFolderName(storedBp));
  const rpFolder = folderPath(content, "resource_packs", packFolderName(storedRp));
  report.step("Creating Map Pack Directories [START]");
  await ensureFolder(files, root);
  await ensureFolder(files, content);
  if (storedBp) await ensureFolder(files, bpFolder);
  if (storedRp) await ensureFolder(files, rpFolder);
  await ensureFolder(files, folderPath(root, "Marketing Art"));
  await ensureFolder(files, folderPath(root, "Store Art"));
  report.step("Creating Map Pack Directories");

  report.step("Fixing Map Pack Manifests [START]");
  const fixed = await fixPackManifests(stored, { force, uuids: io.uuids });
  report.step("Fixing Map Pack Manifests");
  const patch = patchOf({ manifests: containerChanges("addonPack", stored, fixed.pack) });
  if (!fixed.result.success) return { result: fixed.result, patch };
  // From here on the packs are written as fixed.
  const { resourcePack: rp, behaviorPack: bp } = fixed.pack;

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

  const result = await finishPackStages(report, { resource: resourceStage, behavior: behaviorStage }, files, force);
  return { result, patch };
}
