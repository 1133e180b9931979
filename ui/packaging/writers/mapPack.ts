// The world and dynamic-world writers: world_template/ with the world's own files, its
// manifest, texts and icon, and the world's resource and behavior packs beside it.
import { join } from "../../shell/path";
import type { PackRecord, WorldContainer } from "../../model/types";
import { fillEmptyTexts, toPackJson, worldPacksJson } from "../packFormats";
import { containerChanges, NO_CHANGES, patchOf } from "../projectPatch";
import type { WriterContext, WriterOutcome } from "./context";
import { fixPackManifests } from "./fixPackManifests";
import { extractArchive, packFolderName, saveIcon, writeTexts } from "./packFiles";
import { ProjectFiles } from "./projectFiles";
import { ensureFolder, folderPath, Reporter } from "./report";
import { finishPackStages, runStage } from "./stage";

type MapKind = "world" | "dynamic";

const FN: Record<MapKind, string> = { world: "packageWorldPack", dynamic: "packageDynamicWorldPack" };

interface MapFolders {
  root: string;
  content: string;
  template: string;
  resourcePack: string;
  behaviorPack: string;
  marketing: string;
  store: string;
}

function mapFolders(files: ProjectFiles, container: WorldContainer): MapFolders {
  const root = files.outputRoot;
  const content = folderPath(root, "Content");
  const template = folderPath(content, "world_template");
  return {
    root,
    content,
    template,
    resourcePack: folderPath(template, "resource_packs", packFolderName(container.resourcePack)),
    behaviorPack: folderPath(template, "behavior_packs", packFolderName(container.behaviorPack)),
    marketing: folderPath(root, "Marketing Art"),
    store: folderPath(root, "Store Art"),
  };
}

async function createFolders(
  kind: MapKind,
  container: WorldContainer,
  folders: MapFolders,
  files: ProjectFiles,
  report: Reporter,
): Promise<void> {
  const announce = kind === "world";
  const make = async (path: string, line: string | null) => {
    if ((await ensureFolder(files, path)) && announce && line) report.step(line);
  };
  await make(folders.root, "Created Project Directory");
  await make(folders.content, "Created World Content Directory");
  await make(folders.template, "Created World Content Template Directory");
  if (container.resourcePack) await make(folders.resourcePack, "Created Resource Pack Directory");
  if (container.behaviorPack) await make(folders.behaviorPack, "Created Behavior Pack Directory");
  await make(folders.marketing, "Created Marketing Art Directory");
  await make(folders.store, null);
}

async function worldManifestStep(
  container: WorldContainer,
  world: PackRecord,
  template: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<boolean> {
  report.step("Saving Map Pack Manifest [START] ");
  let ok = true;
  try {
    await files.writeTextFile(join(template, "manifest.json"), toPackJson(world.manifest));
  } catch (err) {
    report.fail("saveManifest", "Failed to save the Map Pack Manifest", err);
    ok = false;
  }
  report.step("Map Pack Manifest saved");
  if (container.resourcePack) {
    await files.writeTextFile(join(template, "world_resource_packs.json"), worldPacksJson(container.resourcePack.manifest));
  }
  if (container.behaviorPack) {
    await files.writeTextFile(join(template, "world_behavior_packs.json"), worldPacksJson(container.behaviorPack.manifest));
  }
  return ok;
}

async function worldTextsStep(
  kind: MapKind,
  world: PackRecord,
  template: string,
  files: ProjectFiles,
  report: Reporter,
): Promise<boolean> {
  report.step(kind === "dynamic" ? "Saving Map Pack Lang Files [START] " : "Saving Map Pack Lang Files [START]");
  const ok = await writeTexts(world.texts, folderPath(template, "texts"), "map", files, report, {
    folderFailed: "Failed to check if the Pack lang folder exists | ",
    fileFailed: (text) => `Failed to save the Map Pack ${text.packTextLanguage}.lang file${kind === "dynamic" ? " | " : ""}`,
    languagesFailed: "Failed to save the Map Pack languages.json file",
  });
  const first = world.texts[0];
  if (!first || !first.packName) {
    if (!report.force) {
      report.fail("saveLevel", "Failed to save the Map Pack levelname.txt file");
      return false;
    }
  }
  try {
    await files.writeTextFile(join(template, "levelname.txt"), first?.packName ?? "");
  } catch (err) {
    report.fail("saveLevel", "Failed to save the Map Pack levelname.txt file", err);
    return false;
  }
  if (ok) report.step("Saving Map Pack Lang File");
  return ok;
}

type Side = "Resource" | "Behavior";

async function linkedManifestStep(
  pack: PackRecord,
  folder: string,
  side: Side,
  files: ProjectFiles,
  report: Reporter,
): Promise<boolean> {
  report.step(`Saving ${side} Pack Manifest [START]`);
  try {
    await files.writeTextFile(join(folder, "manifest.json"), toPackJson(pack.manifest));
  } catch (err) {
    report.fail("saveManifest", `Failed to save the ${side} Pack Manifest`, err);
    return false;
  }
  if (side === "Resource") report.step("Resource Pack Manifest saved");
  return true;
}

export async function linkedTextsStep(
  pack: PackRecord,
  folder: string,
  side: Side,
  files: ProjectFiles,
  report: Reporter,
  bareFileFailure = false,
): Promise<boolean> {
  report.step(`Saving ${side} Pack Lang Files [START] `);
  const ok = await writeTexts(pack.texts, folderPath(folder, "texts"), "map", files, report, {
    folderFailed:
      side === "Resource"
        ? "Failed to check if the Resource Pack lang folder exists | "
        : "Failed to check if the Behavior Pack lang folder exists",
    fileFailed: () => `Failed to save the ${side} Pack lang file${bareFileFailure ? "" : " | "}`,
    languagesFailed: `Failed to save the ${side} Pack languages.json file`,
  });
  if (ok) report.step(`Saving ${side} Pack Lang File`);
  return ok;
}

export function archiveLines(side: "Map" | Side, announceDecompress: boolean, bareSaveStart = false) {
  if (side === "Map") {
    return {
      saveStart: "Saving Map Pack File [START]",
      saved: "Map Pack File saved",
      decompressStart: "Decompressing Map Pack File [START]",
      decompressed: "Map Pack File decompressed",
      saveFailed: "Failed to save the Map Pack File",
      decompressFailed: "Failed to decompress the Map Pack File",
    };
  }
  return {
    saveStart: `Saving ${side} Pack File [START]`,
    saved: `${side} Pack File saved`,
    decompressStart: announceDecompress ? `Decompressing ${side} Pack File [START]` : `${side} Pack File [START]`,
    decompressed: `${side} Pack File decompressed`,
    saveFailed: `Failed to save the ${side} Pack World File`,
    decompressFailed: `Failed to decompress the ${side} Pack World File`,
    bareSaveStart,
  };
}

export function linkedIconLines(side: Side, writeFailureSuffix: string) {
  return {
    start: `Saving ${side} Pack Icon [START] `,
    startWithIcon: false,
    end: `Saving ${side} Pack Icon`,
    missing: `Failed to save the ${side} Pack Icon`,
    writeFailureSuffix,
  };
}

async function packageMap(kind: MapKind, context: WriterContext): Promise<WriterOutcome> {
  const { project, io, force } = context;
  const { world: worldIcon, resourcePack: resourcePackIcon, behaviorPack: behaviorPackIcon } = context.icons;
  const fn = FN[kind];
  const report = new Reporter(fn, context);
  const slot = kind === "world" ? "worldPack" : "dynamicWorldPack";
  const stored = project[slot];
  if (!io.inShell || !project.packAnalysis || (!stored && !force)) {
    const message = kind === "world" ? "Project or World Pack is null" : "Project or Dynamic World Pack is null";
    report.error(`[packaging] [${fn}] → ${message}`);
    return { result: { success: false, message }, patch: NO_CHANGES };
  }
  if (!stored || !stored.world) {
    const message = kind === "world" ? "bw.worldPackNotFound" : "bw.dynamicWorldPackNotFound";
    return { result: { success: false, message, type: "error" }, patch: NO_CHANGES };
  }
  const files = await ProjectFiles.of(project.uuid, io);
  const folders = mapFolders(files, stored);
  if (kind === "dynamic") {
    report.line("|PACKAGE| Dynamic World Pack", project.uuid);
    report.line("|PACKAGE| Default Project Path", folders.root);
    report.line("|PACKAGE| Default World Content Path", folders.content);
    report.line("|PACKAGE| Default World Content Template Path", folders.template);
    report.line("|PACKAGE| Default Addon Behavior Pack Path", folders.behaviorPack);
    report.line("|PACKAGE| Default Addon Resource Pack Path", folders.resourcePack);
    report.line("|PACKAGE| Default Marketing Art Path", folders.marketing);
    report.line("|PACKAGE| Default Store Art Path", folders.store);
  }
  report.step("Creating Map Pack Directories [START]");
  await createFolders(kind, stored, folders, files, report);
  report.step("Creating Map Pack Directories");

  report.step("Fixing Map Pack Manifests [START]");
  const fixed = await fixPackManifests(stored, { force, uuids: io.uuids });
  report.step("Fixing Map Pack Manifests");
  const patch = patchOf({ manifests: containerChanges(slot, stored, fixed.pack) });
  if (!fixed.result.success) return { result: fixed.result, patch };
  // From here on the pack is written as fixed.
  const container = fixed.pack;
  const world = container.world ?? stored.world;
  const writtenWorld = { ...world, texts: fillEmptyTexts(world.texts, world.manifest.header.name, world.manifest.header.description) };

  const iconSuffix = kind === "dynamic" ? " | " : " | error:";
  const worldStage = runStage(report, "world", {
    archive: () => extractArchive(world, folders.template, files, "world", report, archiveLines("Map", true)),
    steps: [
      () =>
        saveIcon(worldIcon, join(folders.template, "world_icon.jpeg"), files, report, {
          start: kind === "dynamic" ? "Saving World Icon [START] " : "Saving World Icon [START] | ",
          startWithIcon: kind === "world",
          end: "World Icon saved",
          missing: "Failed to save the World Icon",
          writeFailureSuffix: iconSuffix,
        }),
      () => worldManifestStep(container, world, folders.template, files, report),
      () => worldTextsStep(kind, writtenWorld, folders.template, files, report),
    ],
    afterSteps: kind === "world" ? (outcomes) => report.step("Files responses: ", outcomes) : undefined,
  });
  const rp = container.resourcePack;
  const resourceStage = runStage(report, "resource", rp && {
    archive: () => extractArchive(rp, folders.resourcePack, files, "resource", report, archiveLines("Resource", true)),
    steps: [
      () =>
        saveIcon(resourcePackIcon, join(folders.resourcePack, "pack_icon.png"), files, report, linkedIconLines("Resource", iconSuffix)),
      () => linkedManifestStep(rp, folders.resourcePack, "Resource", files, report),
      () => linkedTextsStep(rp, folders.resourcePack, "Resource", files, report),
    ],
  });
  const bp = container.behaviorPack;
  const behaviorStage = runStage(report, "behavior", bp && {
    archive: () =>
      extractArchive(bp, folders.behaviorPack, files, "behavior", report, archiveLines("Behavior", false, kind === "dynamic")),
    steps: [
      () =>
        saveIcon(behaviorPackIcon, join(folders.behaviorPack, "pack_icon.png"), files, report, linkedIconLines("Behavior", iconSuffix)),
      () => linkedManifestStep(bp, folders.behaviorPack, "Behavior", files, report),
      () => linkedTextsStep(bp, folders.behaviorPack, "Behavior", files, report, kind === "dynamic"),
    ],
  });

  report.step("Saving the World Files [START] ");
  const worldOutcome = await worldStage;
  report.step("Saved World Files");
  const result = await finishPackStages(
    report,
    { earlier: [[worldOutcome, "pack.errors.packaging.failedToSaveWorldFile"]], resource: resourceStage, behavior: behaviorStage },
    files,
    force,
  );
  return { result, patch };
}

export const packageWorldPack = (context: WriterContext) => packageMap("world", context);

export const packageDynamicWorldPack = (context: WriterContext) => packageMap("dynamic", context);
