// One packaging run, from the checks to the zip, over a snapshot of the project. The run reads
// the snapshot and never changes it, nor the store: what it changed in the record comes back as
// one patch, what the user should see as toasts in its result, and every line it logged in its
// log (also told through `io.events` as it goes, for the build log on screen). The store applies
// the patch once, onto the project as it is then, so an edit made during the run survives.
//
// The order is the flow's: art check, pack checks, the output root's art folders cleared, the
// archive path asked for, the author metadata, the pack writers of the type, the art files
// written and moved, the zip. Log texts keep the names of the flow's steps they always had
// ("[handlePackaging]", "[getOutputFolder]", ...): they are the build log's words.
import type { CheckResult } from "../model/results";
import type { ArtEntry, Project } from "../model/types";
import { join } from "../shell/path";
import { deletablePath } from "./artPaths";
import { MARKETING_FOLDER, moveArtFiles, saveArtFiles, STORE_FOLDER, type ArtOutcome } from "./arts";
import type { LogEntry, LogLevel, PackagingIO } from "./io";
import { authorSettingsPatch, type AuthorSettings } from "./metadata";
import { packNameOf } from "./packName";
import { applyProjectPatch, combinePatches, NO_CHANGES, patchOf, type ArtChange, type ProjectPatch } from "./projectPatch";
import { contentSequence, excludedFoldersFor, iconsFor, textureFolderOf, type WriterKind } from "./sequences";
import { checkArtFiles, getValidationPlan, runValidationPlan } from "./validation";
import { ProjectFiles, type WriterContext, type WriterIcons } from "./writers";

export interface PackagingSnapshot {
  /** The project when the run starts; read only (tests hand it in deep-frozen). */
  project: Project;
  authors: AuthorSettings;
  /** Skips the checks and tolerates missing pieces, so an unfinished project is still written. */
  force: boolean;
}

export interface RunToast {
  kind: "error";
  text: string;
  options?: { id: string; closeButton?: boolean };
}

export interface PackagingResult {
  /** Something failed, or a forced run lost a file: the run is no success. */
  failed: boolean;
  /** The archive the run wrote, or null. */
  archive: string | null;
  /** The zip was tried and failed: no archive of this project is current. */
  zipFailed: boolean;
  /** In the order the run met them. */
  toasts: RunToast[];
}

/** Where a run has got, for a progress bar: each pack writer, the art files, the zip. */
export type RunStage =
  | { stage: "content"; index: number; count: number; kind: WriterKind }
  | { stage: "arts" }
  | { stage: "archive"; archivePath: string };

export interface PackagingOutcome {
  result: PackagingResult;
  projectPatch: ProjectPatch;
  log: LogEntry[];
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** The state of one run: its working copy of the project, its log and what it has to show. */
class Run {
  readonly log: LogEntry[] = [];
  readonly toasts: RunToast[] = [];
  failed = false;
  archive: string | null = null;
  zipFailed = false;
  /** The snapshot with the run's own changes applied, as the later steps must see it. */
  project: Project;
  patch: ProjectPatch = NO_CHANGES;

  constructor(
    readonly snapshot: PackagingSnapshot,
    readonly io: PackagingIO,
    readonly stage: (stage: RunStage) => void = () => undefined,
  ) {
    this.project = snapshot.project;
  }

  get force(): boolean {
    return this.snapshot.force;
  }

  private write(level: LogLevel, message: string, rest: unknown[]): void {
    const entry = { level, message, rest };
    this.log.push(entry);
    this.io.events.log(entry);
  }

  readonly info = (message: string, ...rest: unknown[]): void => this.write("INFO", message, rest);
  readonly warn = (message: string, ...rest: unknown[]): void => this.write("WARN", message, rest);
  readonly error = (message: string, ...rest: unknown[]): void => this.write("ERROR", message, rest);
  readonly raise = (): void => {
    this.failed = true;
  };

  showError(text: string, id?: string): void {
    this.toasts.push(id ? { kind: "error", text, options: { id, closeButton: true } } : { kind: "error", text });
  }

  /** A result's message translated, with its translated type in place of {{type}}. */
  resultText(result: CheckResult): string {
    const { text } = this.io;
    return text(result.message ?? "", { type: result.type ? text(result.type) : "" });
  }

  /** Takes a step's changes into the working copy and the run's patch. */
  change(patch: ProjectPatch): void {
    this.patch = combinePatches(this.patch, patch);
    this.project = applyProjectPatch(this.project, patch);
  }

  writerContext(name: string, icons: WriterIcons): WriterContext {
    return {
      project: this.project,
      io: this.io,
      force: this.force,
      names: { pack: name, textureFolder: textureFolderOf(this.project, name) },
      icons,
      logInfo: this.info,
      logError: this.error,
      raiseError: this.raise,
    };
  }
}

export async function runPackaging(
  snapshot: PackagingSnapshot,
  io: PackagingIO,
  onStage?: (stage: RunStage) => void,
): Promise<PackagingOutcome> {
  const run = new Run(snapshot, io, onStage);
  try {
    await packageProject(run);
  } catch (err) {
    run.error(`[packaging] [packageProject] → ${errorText(err)}`);
    run.raise();
  }
  return {
    result: { failed: run.failed, archive: run.archive, zipFailed: run.zipFailed, toasts: run.toasts },
    projectPatch: run.patch,
    log: run.log,
  };
}

/** The art check, the pack name and the icons; throws with the text of a stop. */
async function packageProject(run: Run): Promise<void> {
  const { project, io } = run;
  if (!run.force) {
    const { arts } = project;
    const check = checkArtFiles(
      project.packType,
      arts.keyArt,
      arts.partnerArt,
      arts.marketingArts,
      arts.storeArts,
      arts.panorama,
      arts.packIcon,
    );
    if (!check.success) {
      const message = io.text(check.message ?? "");
      run.showError(message, "world-pack-error");
      throw new Error(`Found Error: ${message}`);
    }
  }
  run.info(`[INFO] [check] [packageProject] → Starting Packaging Process with Type: ${project.packType}`);
  io.events.buildLogStarted();
  const icons = iconsFor(project);
  if (!icons) {
    run.warn(`[packaging] [packageProject] → Pack Type is not supported: ${project.packType}`);
    run.raise();
    return;
  }
  await handlePackaging(run, packNameOf(project), icons);
}

/** The pack checks, the cleared output, the archive path, then the content; throws on a stop. */
async function handlePackaging(run: Run, name: string, icons: WriterIcons): Promise<void> {
  const { packType } = run.project;
  run.info(`[INFO] [packaging] [handlePackaging] → Checking ${packType} Files and Forms`);
  if (!run.force) {
    const plan = getValidationPlan(packType);
    if (!plan) throw new Error("[checkFiles] [handlePackaging] → Unknown Pack Type");
    if (plan.logLine) run.info(plan.logLine);
    const check = runValidationPlan(run.project, plan);
    run.info(`[INFO] [check] [handlePackaging] → Checking ${packType} Files and Forms [END]`);
    if (!check.success) {
      const text = run.resultText(check);
      run.showError(text, `${packType.toLowerCase()}-pack-error-check`);
      throw new Error(text);
    }
  }
  run.info("[clear] [handlePackaging] → Clearing Out Folder [START]");
  await clearOutFolders(run);
  run.info("[clear] [handlePackaging] → Clearing Out Folder [END]");

  const archivePath = await chooseArchivePath(run, name);
  if (!archivePath) return;

  let stopText: string | null = null;
  try {
    run.info("[create] [handlePackaging] → Fix Project Metadata [START]");
    run.change(authorSettingsPatch(run.project, run.snapshot.authors));
    run.info("[create] [handlePackaging] → Fix Project Metadata [END]");
    run.io.events.contentStarted();

    const sequence = contentSequence(run.project);
    if (!sequence) throw new Error("[handlePackaging] [handlePackaging] → Unknown Pack Type");
    let last: CheckResult = { success: true };
    for (const [index, step] of sequence.entries()) {
      run.stage({ stage: "content", index, count: sequence.length, kind: step.kind });
      const outcome = await step.write(run.writerContext(name, icons));
      run.change(outcome.patch);
      last = outcome.result;
      run.info(`[INFO] [package] [handlePackaging] → Packaging ${step.kind} Pack [END]`, last);
      if (!last.success) {
        const text = run.resultText(last);
        run.showError(text, step.toastId);
        // A dynamic world + skin's skin writer is stopped by the individual-pack check below.
        if (step.stopsAtOnce) {
          stopText = text;
          break;
        }
      }
    }
    if (stopText === null) {
      run.info("[INFO] [package] [handlePackaging] → Packaging Individual Pack [END]", last);
      if (!last.success) {
        stopText = run.resultText(last);
        run.showError(stopText, "individual-pack-error");
      } else {
        await packagePack(run, name, archivePath, last);
      }
    }
  } catch (err) {
    run.error("[packaging] [handlePackaging] → Found Unknown Error while packaging | ", err);
    throw new Error(`Error while packaging ${packType} Pack`);
  }
  if (stopText !== null) throw new Error(stopText);
}

/** The arts written and moved into place, then the zip; throws on a stop. */
async function packagePack(run: Run, name: string, archivePath: string, written: CheckResult): Promise<void> {
  const { packType } = run.project;
  const artLog = { error: run.error, warn: run.warn };
  run.info(`[INFO] [packaging] [packagePack] → Starting to Package ${packType} with response ${String(written.success)} [END]`);
  run.info("[create] [packagePack] → Saving all Arts [START]");
  run.stage({ stage: "arts" });
  /** An unforced run stops at a failed art step; a forced one goes on, flagged. */
  const artStep = ({ result, patch }: ArtOutcome, toastId: string) => {
    run.change(patch);
    if (result.success) return;
    if (!run.force) {
      if (result.message) run.showError(run.io.text(result.message), toastId);
      throw new Error(run.io.text("pack.errors.saveArtsError"));
    }
    run.raise();
  };
  artStep(await saveArtFiles(run.project, run.io, artLog), "save-arts-error");
  run.info("[create] [packagePack] → Saving all Arts [END]");
  run.info("[create] [packagePack] → Renaming all Arts [START]");
  // An image left under its first name would be zipped as a stray file at the top.
  artStep(await moveArtFiles(run.project, name, run.io, artLog), "rename-arts-error");
  run.info("[create] [packagePack] → Renaming all Arts [END]");
  run.info("[packaging] [packagePack] → Finishing Packaging [START]");
  const finished = await finishPackaging(run, archivePath);
  run.info("[packaging] [packagePack] → Finishing Packaging [END]");
  run.info(`[INFO] [packaging] [packagePack] → Finished Packaging ${packType} with Response: ${JSON.stringify(finished)}`);
}

/** Zips the output root into the chosen archive. */
async function finishPackaging(run: Run, archivePath: string): Promise<CheckResult> {
  const { io, project } = run;
  if (!io.inShell) {
    run.toasts.push({
      kind: "error",
      text: io.text("pack.errors.featureNotAvailable"),
      options: { id: "world-pack-error-feature-not-available" },
    });
    return { success: false, message: io.text("pack.errors.noOutputFolder") };
  }
  run.info("[packaging] [finishPackaging] → Starting Zip the Project [START]");
  run.stage({ stage: "archive", archivePath });
  const excludedFolders = excludedFoldersFor(project.packType);
  const zipped = await io.commands.packagePack({
    path: (await ProjectFiles.of(project.uuid, io)).outputRoot,
    finalFilePath: archivePath,
    ...(excludedFolders ? { excludedFolders } : {}),
  });
  if (zipped === true) {
    run.info("[packaging] [finishPackaging] → Starting Zip the Project [END]");
    run.archive = archivePath;
    return { success: true };
  }
  run.error("[zippingProject] [finishPackaging] → Error while zipping the project");
  run.raise();
  run.zipFailed = true;
  run.error("[zippingProject] [finishPackaging] → Found Unknown Error while zipping the project: ");
  return { success: false, message: "bw.unknownError" };
}

/** Asks where the archive goes; undefined (with the toast shown) when no path was chosen. */
async function chooseArchivePath(run: Run, name: string): Promise<string | undefined> {
  const { io } = run;
  try {
    const proposed = io.inShell ? join(await io.paths.downloadDir(), `${name}.zip`) : `${name}.zip`;
    run.info("[packaging] [getOutputFolder] → Starting to get the output folder [START]", proposed);
    const chosen = io.inShell
      ? await io.dialogs.save({ defaultPath: proposed, filters: [{ name: "Zip File", extensions: ["zip"] }] })
      : null;
    if (!chosen) throw new Error("[ERROR] [packaging] [getOutputFolder] → No Output Folder Selected");
    run.info("[packaging] [getOutputFolder] → Output Folder Selected", chosen);
    io.events.archiveChosen(chosen);
    return chosen;
  } catch (err) {
    run.error("[packaging] [getOutputFolder] → Error while getting the output folder", err);
    run.toasts.push({ kind: "error", text: io.text("pack.errors.noOutputFolder") });
    return undefined;
  }
}

/** The entries whose displayed file the cleared art folders took away. */
function clearedArts(project: Project): ArtChange[] {
  const { arts } = project;
  const changes: ArtChange[] = [];
  const clear = (art: ArtEntry | null | undefined) => {
    if (art && art.virtual_path !== "") changes.push({ from: art, to: { ...art, virtual_path: "" } });
  };
  // The written arts only; the pack icons always.
  for (const art of [arts.keyArt, arts.partnerArt, arts.panorama, arts.packIcon, ...arts.marketingArts, ...arts.storeArts]) {
    if (art?.path) clear(art);
  }
  for (const icon of [arts.worldIcon, arts.resourcePackIcon, arts.behaviorPackIcon]) clear(icon);
  return changes;
}

/** Removes the last run's skin textures and art folders; the arts lose their displayed paths. */
async function clearOutFolders(run: Run): Promise<void> {
  const { io, project } = run;
  const cleared = patchOf({ arts: clearedArts(project) });
  if (!io.inShell) {
    run.change(cleared);
    return;
  }
  const root = (await ProjectFiles.of(project.uuid, io)).outputRoot;
  // Skin paths can come from an imported skins.json: only files inside the output root go.
  for (const skin of project.skinPack?.skinList ?? []) {
    const target = skin.file_path ? deletablePath(root, skin.file_path) : null;
    if (target && (await io.files.exists(target))) await io.files.remove(target).catch(() => undefined);
  }
  run.change(cleared);
  for (const folder of [MARKETING_FOLDER, STORE_FOLDER]) {
    const path = join(root, folder);
    if (await io.files.exists(path)) await io.files.remove(path, { recursive: true });
  }
}
