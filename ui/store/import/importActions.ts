// The import slice's actions: choosing and analysing a source, reading its components, building
// and merging the project, and copying the content into the project's "out" folder.
//
// The archive never enters the page: the host lists its entries, reads single entries on
// demand, writes each pack's own archive into "Projects/<uuid>/packs/" and extracts the content.
// Pack archives are written into "packs/incoming/" first and moved over the previous ones only
// once every component was read, so a failed import leaves the project's pack archives as they
// were.
import { toast } from "sonner";
import { CreationType, type ImportTarget } from "../../model/enums";
import { getPackTypeFromAnalysis } from "../../model/packType";
import { emptyArts } from "../../model/templates";
import type {
  AddonContainer,
  InitialAnalysis,
  PackAnalysis,
  PackRecord,
  Project,
  ProjectArts,
  SkinPackRecord,
  WorldContainer,
} from "../../model/types";
import { analyzeEntries, fileDefaultPackName, folderDefaultPackName, folderPart } from "../../import/analysis";
import { planArtPlacement } from "../../import/artPlacement";
import { projectOutRoot } from "../../packaging/artPaths";
import {
  archiveSource,
  folderSource,
  openImportedArchive,
  type ImportedArchive,
  type PackArchiveTargets,
  withKnownTexts,
} from "../../import/hostSources";
import { artSetFromAnalysis } from "../../import/importArts";
import * as readers from "../../import/readers";
import type { ImportResult } from "../../import/readers";
import type { ImportReadSource, PackRole } from "../../import/source";
import { projectFolder } from "../../services/dataPaths";
import { debug, getTime, info, error as logError } from "../../services/logger";
import { getUUIDs } from "../../services/uuids";
import { ARCHIVE_PROGRESS_EVENT, commands, type ArchiveProgress } from "../../shell/commands";
import { isShellApp, listen, type UnlistenFn } from "../../shell/core";
import { mkdir, readDirFiles, remove, rename } from "../../shell/fs";
import { join } from "../../shell/path";
import { dialog } from "../../shell/services";
import { ImportStatus, type ImportFlags, type ImportStatuses } from "../importState";
import { useStepsStore } from "../stepsStore";
import type { AppState } from "../storeTypes";
import {
  nextImportProgress,
  planBeforeReading,
  planContentCopy,
  readsDynamicWorld,
  readsTexturePack,
  readsWorld,
  samePlan,
  type ContentCopyPlan,
  type CopyKind,
} from "./contentCopy";
import { fixArts } from "./fixArts";
import { discardStagedSource, stageChosenSource } from "./staging";

/** What the user chose: a folder listing, or an archive on disk (its bytes stay on the host). */
export type ImportSource =
  | { files: readonly string[]; folderPath: string; isFolder: true }
  | { filePath: string; isFolder: false };

export interface AnalysisResult {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalysis;
}

export interface ImportOutcome {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalysis | null;
  error: null | { message: string };
}

export interface ImportedPacks {
  skinPack: SkinPackRecord | null;
  worldPack: WorldContainer | null;
  dynamicWorldPack: WorldContainer | null;
  texturePack: PackRecord | null;
  addonPack: AddonContainer | null;
}

/** A content copy under way, and the plan it follows. */
interface EarlyCopy {
  plan: ContentCopyPlan;
  answer: Promise<unknown>;
  /** Settles once the copy's destination, and so the project's "out" folder, exists. */
  made: Promise<unknown>;
}

type Get = () => AppState;
type Set = (partial: Partial<AppState> | ((state: AppState) => Partial<AppState>)) => void;

export const IMPORT_EXTENSIONS = ["application", "x-zip-compressed", "mctemplate", "mcworld", "zip", "rar", "mcaddon"];

const TRACE = "[DEBUG] [import] [importPack] →  ";

/** The loading toasts of extracting an archive and copying a folder. */
const COPY_TOASTS = {
  unzip: { id: "unzipping-file", key: "bw.unzippingFile" },
  clone: { id: "clonning-folder", key: "bw.clonningFolder" },
} as const;

const failedRead = <T>(message: string): ImportResult<T> => ({ response: null, error: true, error_message: message });

/**
 * The pack archive files of one import. Into a project, each is staged, and the staged ones are
 * moved over the project's own together once every component was read, so a failed import
 * leaves the project's archives as they were. A new project has no archives to keep: each is
 * written in its place at once, and a failure removes those written.
 */
class PackArchives implements PackArchiveTargets {
  private readonly written = new Set<PackRole>();
  constructor(
    private readonly packsFolder: string,
    /** Null for a new project. */
    private readonly stagingFolder: string | null,
  ) {}

  /** The host makes the folder with the first archive written into it. */
  static async forProject(uuid: string, isNew: boolean): Promise<PackArchives> {
    const packs = join(await projectFolder(uuid), "packs");
    return new PackArchives(packs, isNew ? null : join(packs, "incoming"));
  }

  staged(role: PackRole): string {
    this.written.add(role);
    return this.stagingFolder === null ? this.final(role) : join(this.stagingFolder, `${role}.zip`);
  }

  final(role: PackRole): string {
    return join(this.packsFolder, `${role}.zip`);
  }

  /** Moves every staged archive over the project's archive of its role (all at once: each is its own file). */
  async commit(): Promise<void> {
    const staging = this.stagingFolder;
    if (staging === null) return;
    const moves = [...this.written].map((role) => rename(join(staging, `${role}.zip`), this.final(role)));
    // Every move has ended before the staging folder goes, whichever failed.
    const failed = (await Promise.allSettled(moves)).find((move) => move.status === "rejected");
    if (failed) throw failed.reason;
    await this.discard();
  }

  async discard(): Promise<void> {
    if (this.stagingFolder !== null) {
      await remove(this.stagingFolder, { recursive: true }).catch(() => undefined);
      return;
    }
    const written = [...this.written].map((role) => remove(this.final(role)).catch(() => undefined));
    this.written.clear();
    await Promise.all(written);
  }
}

function anyKind(analysis: PackAnalysis): boolean {
  return (
    analysis.isWorldPack ||
    analysis.isSkinPack ||
    analysis.isTexturePack ||
    analysis.isDynamicWorldPack ||
    analysis.isAddonPack ||
    analysis.isResourcePack
  );
}

export function createImportActions(set: Set, get: Get) {
  // The pack archive files of the import that is running (null outside importPack).
  let packArchives: PackArchives | null = null;
  // The content copy started with an import into no project, until the copy's turn takes it.
  let earlyCopy: EarlyCopy | null = null;
  // The files of the folder analysed last, so the readers do not list it again.
  let analysedFolder: { path: string; files: readonly string[] } | null = null;
  // The texts the last analysis read (its source's path and the texts by entry path).
  let analysedTexts: { path: string; texts: Map<string, string> } | null = null;

  /** `source` answering the texts its analysis read, when it is the source analysed last. */
  const knowingAnalysedTexts = (source: ImportReadSource) =>
    analysedTexts?.path === source.basePath ? withKnownTexts(source, analysedTexts.texts, false) : source;

  /** The source the readers of a running import read from. */
  async function readSource(analysis: PackAnalysis): Promise<ImportReadSource | null> {
    const archive = get().importedZipFile;
    if (archive) return knowingAnalysedTexts(archiveSource(archive, packArchives));
    if (analysis.isFolder) {
      const folder = analysis.fileOrFolderPath;
      if (analysedFolder?.path !== folder) analysedFolder = { path: folder, files: await readDirFiles(folder) };
      return knowingAnalysedTexts(folderSource(folder, analysedFolder.files));
    }
    return null;
  }

  /** The common checks of the store's component readers, then the reader itself. */
  async function readComponent<T>(
    analysis: PackAnalysis | null | undefined,
    has: (analysis: PackAnalysis) => boolean,
    missing: string,
    trace: string,
    pathToReplace: (analysis: PackAnalysis) => string | null,
    read: (source: ImportReadSource, analysis: PackAnalysis, pathToReplace: string | null) => Promise<ImportResult<T>>,
  ): Promise<ImportResult<T>> {
    if (!analysis) return failedRead("No Pack Analysis found");
    if (!has(analysis)) return failedRead(missing);
    const source = await readSource(analysis);
    if (!source) return failedRead("No Zip File was imported");
    get().addDebug(trace, analysis.fileOrFolderPath);
    return read(source, analysis, pathToReplace(analysis));
  }

  const whenContent = (analysis: PackAnalysis) => (analysis.hasContent ? analysis.pathToReplace : null);
  const always = (analysis: PackAnalysis) => analysis.pathToReplace;

  /**
   * Makes `plan`'s destination and sends the copy to the host at once; the answer (true when
   * every file was written) comes once both are done. The host's extraction and copy make the
   * folders they write into and take those that exist, so the two need not wait for each other,
   * and the copy, the longest job, starts a round trip sooner.
   */
  function sendContentCopy(plan: ContentCopyPlan): { answer: Promise<unknown>; made: Promise<unknown> } {
    const made = mkdir(plan.destination, { recursive: true });
    const copied = askContentCopy(plan);
    return { answer: Promise.all([made, copied]).then(([, answer]) => answer), made };
  }

  /** Asks the host for `plan`'s copy; the request leaves before the first await. */
  async function askContentCopy(plan: ContentCopyPlan): Promise<unknown> {
    const { source, destination, pathToReplace, addon } = plan;
    let answer: unknown;
    if (plan.kind === "unzip") {
      void debug("|UNZIP| Decompressing zip file:", source, destination);
      const request = { filePath: source, fileTargetPath: destination, deleteFile: false, pathToReplace };
      if (addon) {
        void debug("|UNZIP| Invoking decompress_addon_zip_file filePath:", source);
        answer = await commands.decompressAddonZipFile({ ...request, ...addon });
        void debug("|UNZIP| Response from decompress_addon_zip_file:", answer);
      } else {
        void debug("|UNZIP| Invoking decompress_zip_file filePath:", source);
        answer = await commands.decompressZipFile(request);
        void debug("|UNZIP| Response from decompress_zip_file:", answer);
      }
    } else {
      void debug("|CLONE| Copying folder:", source, destination);
      const request = { sourcePath: source, targetPath: destination, pathToReplace };
      if (addon) {
        void debug("|CLONE| Invoking copy_folder_command filePath with BP/RP folder names", source);
        answer = await commands.copyFolder({ ...request, ...addon });
      } else {
        void debug("|CLONE| Invoking copy_folder_command filePath:", source);
        answer = await commands.copyFolder(request);
      }
      void debug("|CLONE| Response from copy_folder_command:", answer);
    }
    return answer;
  }

  /**
   * Starts the content copy of an import into no project before its components are read, when
   * reading cannot change where it goes; null otherwise.
   */
  async function startEarlyCopy(
    analysis: PackAnalysis,
    initial: InitialAnalysis,
    target: ImportTarget,
    uuid: string,
  ): Promise<EarlyCopy | null> {
    if (get().project || !isShellApp() || !analysis.fileOrFolderPath) return null;
    const kind = analysis.isFolder ? "clone" : "unzip";
    let plan: ContentCopyPlan | null;
    try {
      const out = await projectOutRoot(uuid);
      const input = { kind, source: analysis.fileOrFolderPath, out, analysis, initial, target } as const;
      plan = planBeforeReading(input, get().importState.importFlags);
    } catch (err) {
      // The copy's own turn meets the same fault and reports it.
      void debug(`${TRACE}The content copy could not be planned`, err);
      return null;
    }
    if (!plan) return null;
    void debug(`${TRACE}Copying the content while the components are read`, plan.destination);
    // The readers start once the copy is on its way: their work would hold up its request.
    const { answer, made } = sendContentCopy(plan);
    answer.catch(() => undefined); // awaited at the copy's turn, or discarded
    // The content is being extracted or copied from now on, and its toast says so; the copy's
    // turn shows the same toast again (no second one), and an import that ends before it
    // dismisses it.
    showCopyToast(kind);
    return { plan, answer, made };
  }

  /**
   * The early copy's answer when it did what `plan` asks. Otherwise (no early copy, or one that
   * went elsewhere, whose files are removed once it has finished) null: the copy runs now.
   */
  async function adoptEarlyCopy(plan: ContentCopyPlan, tag: string): Promise<{ answer: unknown } | null> {
    const early = earlyCopy;
    earlyCopy = null;
    if (!early) return null;
    if (samePlan(early.plan, plan)) {
      void debug(`${tag} Taking the copy started with the import`);
      return { answer: await early.answer };
    }
    void debug(`${tag} The copy started with the import went to another folder; copying again`, early.plan.destination);
    await removeWhenDone(early);
    return null;
  }

  /** Removes the early copy's "out" folder (new with the import) once the copy has finished. */
  async function removeWhenDone(early: EarlyCopy): Promise<void> {
    await early.answer.catch(() => undefined);
    await remove(early.plan.out, { recursive: true }).catch(() => undefined);
  }

  /** An import that ends before its copy's turn: the early copy's files go once it has finished. */
  function discardEarlyCopy(): void {
    if (earlyCopy) void removeWhenDone(earlyCopy);
    earlyCopy = null;
  }

  /**
   * Moves art copied below the content's destination (an add-on's "art/Marketing Art/", say) to
   * the art folders at the root of "out", where the analysis names it and packaging takes it
   * from; the folders it leaves are removed when empty.
   */
  async function placeImportedArt(out: string, destination: string, tag: string): Promise<void> {
    const folder = destination.replace(/\/+$/, "");
    const files = await readDirFiles(folder);
    const { moves, emptied } = planArtPlacement(files, folder === out ? "" : folder.slice(out.length + 1));
    for (const artFolder of new Set(moves.map((move) => folderPart(move.to)))) await mkdir(join(out, artFolder), { recursive: true });
    for (const move of moves) await rename(join(out, move.from), join(out, move.to));
    for (const left of emptied) {
      // A folder that still holds other files stays.
      await remove(join(out, left)).catch(() => undefined);
    }
    if (moves.length > 0) void debug(`${tag} Moved the imported art to the project's art folders:`, moves.length);
  }

  /** Sets the statuses of the components that were being imported to "error". */
  function failImporting(): void {
    set((state) => {
      const statuses = { ...state.importState.importStatus };
      for (const key of Object.keys(statuses) as Array<keyof ImportStatuses>) {
        if (statuses[key] === ImportStatus.IMPORTING || statuses[key] === ImportStatus.IMPORTED) {
          statuses[key] = ImportStatus.ERROR_WHILE_IMPORTING;
        }
      }
      return { importState: { ...state.importState, importStatus: statuses, importing: false } };
    });
  }

  /** The loading toast of the content copy (the same one for the copy's start and its turn). */
  function showCopyToast(kind: CopyKind): void {
    const { id, key } = COPY_TOASTS[kind];
    toast.loading(get().t(key), { id, dismissible: true });
  }

  async function copyContent(target: ImportTarget, kind: CopyKind): Promise<boolean> {
    const unzip = kind === "unzip";
    const tag = unzip ? "|UNZIP|" : "|CLONE|";
    const log = unzip
      ? (message: string, ...rest: unknown[]) => void debug(message, ...rest)
      : (message: string, ...rest: unknown[]) => get().addDebug(message, ...rest);
    if (unzip) void debug("[DEBUG] [unzip] [unzipProject] → Unzipping Project");
    else get().addDebug("[DEBUG] [clone] [cloneFolderProject] → Cloning Project");
    let project = get().project;
    if (!project) {
      if (unzip) void logError("[unzipping] [unzipProject] → Project is null");
      else get().addError("[cloning] [cloneFolderProject] → Project is null");
      return false;
    }
    if (project.creationType === CreationType.IMPORT) {
      log(unzip ? "[DEBUG] [unzip] [unzipProject] → Project is an import" : "[DEBUG] [clone] [cloneFolderProject] → Project is an import ");
      const packType = getPackTypeFromAnalysis(project.packAnalysis);
      project = { ...project, packType };
      const uuid = project.uuid;
      set((state) => (state.project?.uuid === uuid ? { project: { ...state.project, packType } } : {}));
    }
    log(
      unzip ? "[DEBUG] [unzip] [unzipProject] → Invoking unzipPack | " : "[DEBUG] [clone] [cloneFolderProject] → Invoking clonePackFolder | ",
      project.packAnalysis,
      project.initialAnalyzeResult,
    );
    let ok = false;
    void debug(`${tag} Starting ${unzip ? "unzip" : "clone"} process`);
    try {
      const source = project.paths.fileOrFolderPath;
      if (!source) {
        void debug(`${tag} No main file path specified`);
      } else if (!project.packAnalysis || !project.initialAnalyzeResult) {
        void debug(`${tag} No pack analysis found`);
      } else {
        const out = await projectOutRoot(project.uuid);
        const plan = planContentCopy({
          kind,
          source,
          out,
          analysis: project.packAnalysis,
          initial: project.initialAnalyzeResult,
          packType: project.packType,
          hasWorld: Boolean(project.worldPack || project.dynamicWorldPack),
          target,
        });
        const { destination } = plan;
        void debug(`${tag} Base out zip folder:`, out);
        void debug(unzip ? "Unzip Folder" : "Clone Folder", destination);
        const early = await adoptEarlyCopy(plan, tag);
        const answer = early ? early.answer : await sendContentCopy(plan).answer;
        ok = typeof answer === "boolean" ? answer : true;
        const { hasMarketingArts, hasStoreArts } = project.packAnalysis;
        if (ok && (hasMarketingArts || hasStoreArts)) await placeImportedArt(out, destination, tag);
      }
    } catch (err) {
      void debug(unzip ? "|UNZIP| Error decompressing zip file:" : "|CLONE| Error copying folder:", err);
      ok = false;
    }
    void debug(`${tag} Finished ${unzip ? "unzip" : "clone"} process`);
    if (!ok) {
      if (unzip) void logError("[unzipping] [unzipProject] → Error while unzipping pack");
      else get().addError("[cloning] [cloneFolderProject] → Error while cloning pack");
    }
    return ok;
  }

  const actions = {
    async openFileOrFolder(target: ImportTarget, isFolder: boolean): Promise<boolean> {
      if (!isShellApp()) return false;
      const chosen = await dialog.open({
        directory: isFolder,
        filters: [{ name: "Minecraft Pack", extensions: IMPORT_EXTENSIONS }],
      });
      if (typeof chosen !== "string" || !chosen) return false;
      return get().openChosenSource(target, chosen, isFolder);
    },

    async openChosenSource(target: ImportTarget, chosen: string, isFolder: boolean): Promise<boolean> {
      const { addDebug } = get();
      addDebug("[DEBUG] [import] [openFileOrFolder] → Reading Type:", isFolder ? "Folder" : "File");
      // The host copies the source whole while it is analysed and the dialog is open; the
      // import's extraction or copy then takes it (or, when it asks for something else, drops it).
      stageChosenSource(chosen, isFolder);
      const notValid = () => {
        discardStagedSource();
        toast.error(get().t("pack.errors.import.notValidPack"), { id: "not-valid-pack" });
      };
      let analysis: PackAnalysis;
      try {
        if (isFolder) {
          addDebug("[DEBUG] [import] [openFileOrFolder] → Reading folder in | ", chosen);
          const files = await readDirFiles(chosen);
          ({ packAnalysis: analysis } = await get().analyzePackFile({ files, folderPath: chosen, isFolder: true }, target));
          addDebug("[DEBUG] [import] [openFileOrFolder] → Folder Analyze [END]");
        } else {
          addDebug("[DEBUG] [import] [openFileOrFolder] → Reading file");
          ({ packAnalysis: analysis } = await get().analyzePackFile({ filePath: chosen, isFolder: false }, target));
          addDebug("[DEBUG] [import] [openFileOrFolder] → File Analyze [END]");
        }
      } catch (err) {
        // An archive the host cannot read (or a folder that cannot be listed) holds no pack.
        get().addError("[import] [openFileOrFolder] → The chosen source could not be read | ", chosen, err);
        notValid();
        return false;
      }
      if (anyKind(analysis)) return true;
      addDebug("[DEBUG] [import] [openFileOrFolder] → Not Valid Pack");
      notValid();
      return false;
    },

    async analyzePackFile(source: ImportSource, target: ImportTarget): Promise<AnalysisResult> {
      let archive: ImportedArchive | null = null;
      let paths: readonly string[];
      let readFrom: ImportReadSource;
      let chosenPath: string;
      let defaultPackName: string;
      if (source.isFolder) {
        chosenPath = source.folderPath;
        paths = source.files;
        analysedFolder = { path: chosenPath, files: paths };
        readFrom = folderSource(chosenPath, paths);
        defaultPackName = folderDefaultPackName(chosenPath);
      } else {
        chosenPath = source.filePath;
        archive = await openImportedArchive(chosenPath);
        paths = archive.entries;
        readFrom = archiveSource(archive, null);
        defaultPackName = fileDefaultPackName(chosenPath);
      }
      analysedTexts = { path: readFrom.basePath, texts: new Map() };
      readFrom = withKnownTexts(readFrom, analysedTexts.texts, true);
      const { packAnalysis, initialAnalyzeResult, importFlags } = await analyzeEntries({
        paths,
        defaultPackName,
        fileOrFolderPath: chosenPath,
        isFolder: source.isFolder,
        target,
        source: readFrom,
      });
      set((state) => ({
        importedZipFile: archive,
        importState: {
          ...state.importState,
          packAnalysis,
          initialAnalyzeResult,
          packFilePath: chosenPath,
          importFlags: { ...state.importState.importFlags, ...importFlags },
        },
      }));
      const project = get().project;
      if (project) {
        const uuid = project.uuid;
        set((state) =>
          state.project?.uuid === uuid ? { project: { ...state.project, packAnalysis, initialAnalyzeResult } } : {},
        );
      }
      return { packAnalysis, initialAnalyzeResult };
    },

    importSkinPack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.isSkinPack, "Not a Skin Pack", "[DEBUG] [import] [importSkinPack] → Importing Skin Pack | ", always,
        (source, a, prefix) => readers.importSkinPack(source, a.skinPackPaths, prefix)),
    importWorldPack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.isWorldPack, "Not a World Pack", "[DEBUG] [import] [importWorldPack] → Importing World Pack | ", whenContent,
        (source, a, prefix) => readers.importWorldPack(source, a.worldPackFilePaths, prefix)),
    importDynamicWorldPack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.isDynamicWorldPack, "Not a Dynamic World Pack",
        "[DEBUG] [import] [importDynamicWorldPack] → Importing Dynamic World Pack | ", whenContent,
        (source, a, prefix) => readers.importDynamicWorldPack(source, a.worldPackFilePaths, prefix)),
    importBehaviorPack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.hasBehaviorPack, "No Behavior Pack found",
        "[DEBUG] [import] [importBehaviorPack] → Importing Behavior Pack | ", whenContent,
        (source, a, prefix) => readers.importBehaviorPack(source, a.behaviorPack, prefix)),
    importResourcePack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.hasResourcePack, "No Resource Pack found",
        "[DEBUG] [import] [importResourcePack] → Importing Resource Pack | ", whenContent,
        (source, a, prefix) => readers.importResourcePack(source, a.resourcePack, prefix)),
    importTexturePack: (analysis: PackAnalysis) =>
      readComponent(analysis, (a) => a.isTexturePack, "Not a Texture Pack",
        "[DEBUG] [import] [importTexturePack] → Importing Texture Pack | ", always,
        (source, a, prefix) => readers.importResourcePack(source, a.resourcePack, prefix)),

    async importPack(target: ImportTarget, analysisArg?: PackAnalysis, initialArg?: InitialAnalysis): Promise<ImportOutcome> {
      void info("|IMPORT| Importing Pack File [START]");
      get().setImportValue("importing", true);
      // A copy: a texture pack read for an add-on or a world amends the analysis, and the one in
      // the import state stays as the analysis found it.
      const given = analysisArg ?? get().importState.packAnalysis;
      const analysis = given ? structuredClone(given) : null;
      const initial = initialArg ?? get().importState.initialAnalyzeResult;
      const t = get().t;
      const outcome = (message: string | null): ImportOutcome => ({
        packAnalysis: analysis ?? null,
        initialAnalyzeResult: initial ?? null,
        error: message === null ? null : { message: t(message) },
      });
      if (!analysis || !initial) {
        get().addError("[importing] [importPack] → Missing packAnalysis or initialAnalyze");
        get().setImportValue("importing", false);
        return { packAnalysis: null, initialAnalyzeResult: null, error: { message: t("pack.errors.import.missingAnalysis") } };
      }

      // The progress listener and the project's id are asked for together: both are round trips
      // ahead of the content copy.
      const listening: Promise<UnlistenFn | null> = listen<ArchiveProgress>(ARCHIVE_PROGRESS_EVENT, (event) =>
        set((state) => ({ importProgress: nextImportProgress(state.importProgress, event.payload) })),
      ).catch(() => null); // progress is shown where the host sends it; the import works without
      // The project's id is known before anything is written: the pack archives go into its folder.
      const uuid = get().project?.uuid || (await getUUIDs(1).catch(() => []))[0] || "";
      if (!uuid) {
        void listening.then((stop) => stop?.());
        get().addError("[importing] [importPack] → No project id could be obtained");
        failImporting();
        return outcome("pack.errors.import.finishFailed");
      }

      const unlisten = await listening;
      set({ importProgress: null });
      try {
        // The content copy, the longest job, goes first.
        earlyCopy = await startEarlyCopy(analysis, initial, target, uuid);
        if (get().importedZipFile) packArchives = await PackArchives.forProject(uuid, !get().project);
        const packs = await readComponents(target, analysis);
        if ("failed" in packs) {
          await packArchives?.discard();
          return outcome(packs.failed);
        }
        await packArchives?.commit();
        packArchives = null;

        get().setImportStatus("marketingArts", ImportStatus.IMPORTED);
        get().setImportStatus("storeArts", ImportStatus.IMPORTED);
        void debug(`${TRACE}Finishing Import Pack File [START]`);
        let built: Project | null;
        try {
          built = await get().finishImportPackFile(analysis, packs, initial, target, uuid);
        } catch (err) {
          void debug(`${TRACE}Finishing Import Pack File [ERROR]`, err);
          get().addError("[importing] [importPack] → Error while finishing the import | ", err);
          failImporting();
          return outcome("pack.errors.import.finishFailed");
        }
        if (!built) {
          failImporting();
          return outcome("pack.errors.import.finishFailed");
        }
        void debug(`${TRACE}Finishing Import Pack File [NEW PROJECT]`, built.uuid);

        const message = analysis.isFolder ? await cloneStep(target) : await unzipStep(target);
        if (message) {
          failImporting();
          return outcome(message);
        }
        set((state) => ({ importState: { ...state.importState, fileLoaded: true, importing: false } }));
        get().setImportedOrEditedProject(true);
        void debug(`${TRACE}Finishing Import Pack File [END]`);
        return outcome(null);
      } catch (err) {
        await packArchives?.discard();
        get().addError("[importing] [importPack] → Import failed | ", err);
        failImporting();
        return outcome("pack.errors.import.finishFailed");
      } finally {
        packArchives = null;
        if (earlyCopy) {
          // Ended before the copy's turn took the early copy: its toast goes with it.
          toast.dismiss(COPY_TOASTS[earlyCopy.plan.kind].id);
          discardEarlyCopy();
        }
        unlisten?.();
      }
    },
  };

  /** Reads every flagged component; the packs, or the message of the first failure. */
  async function readComponents(
    target: ImportTarget,
    analysis: PackAnalysis,
  ): Promise<ImportedPacks | { failed: string }> {
    const flags: ImportFlags = get().importState.importFlags;
    const packs: ImportedPacks = { skinPack: null, worldPack: null, dynamicWorldPack: null, texturePack: null, addonPack: null };
    const status = (name: keyof ImportStatuses, value: ImportStatus) => get().setImportStatus(name, value);
    const fail = (name: keyof ImportStatuses, log: string, cause: string, message: string) => {
      status(name, ImportStatus.ERROR_WHILE_IMPORTING);
      get().addError(log, cause);
      get().setImportValue("importing", false);
      return { failed: message };
    };
    const bpFailed = "pack.errors.import.bpFailed";
    const rpFailed = "pack.errors.import.rpFailed";
    const bpLog = "[importing] [importPack] → Error while importing Behavior Pack | ";
    const rpLog = "[importing] [importPack] → Error while importing Resource Pack | ";

    type Step = { result: ImportResult<PackRecord> } | { failed: string };
    type Reading = Promise<ImportResult<PackRecord>>;
    // The packs of a world or an add-on are read at once (each pack's archive is written on the
    // host meanwhile) and taken in order: the first failure in that order is the one reported.
    // Readings still under way when one fails are let finish first, since they write into the
    // staging folder the failure discards; their statuses go back to what they were.
    const underway = new Map<keyof ImportStatuses, { reading: Reading; before: ImportStatus }>();
    const start = (name: keyof ImportStatuses, read: () => Reading): Reading => {
      const before = get().importState.importStatus[name];
      status(name, ImportStatus.IMPORTING);
      const reading = read();
      reading.catch(() => undefined); // taken by takePack
      underway.set(name, { reading, before });
      return reading;
    };
    const letUnderwayFinish = async () => {
      await Promise.allSettled([...underway.values()].map(({ reading }) => reading));
      for (const [name, { before }] of underway) status(name, before);
      underway.clear();
    };
    const takePack = async (
      name: keyof ImportStatuses,
      reading: Reading,
      trace: string,
      log: string,
      message: string,
    ): Promise<Step> => {
      underway.delete(name);
      let result: ImportResult<PackRecord>;
      try {
        result = await reading;
      } catch (err) {
        await letUnderwayFinish();
        throw err;
      }
      get().addDebug(trace, result);
      if (result.error || !result.response) {
        await letUnderwayFinish();
        return fail(name, log, result.error_message, message);
      }
      status(name, ImportStatus.IMPORTED);
      return { result };
    };
    const readBehaviorPack = () => get().importBehaviorPack(analysis);
    const readResourcePack = () => get().importResourcePack(analysis);

    if (analysis.isAddonPack && flags.addonPack) {
      packs.addonPack = {};
      const bp = analysis.hasBehaviorPack && flags.worldBehaviorPack ? start("worldBehaviorPack", readBehaviorPack) : null;
      const rp = analysis.hasResourcePack && flags.worldResourcePack ? start("worldResourcePack", readResourcePack) : null;
      if (bp) {
        const step = await takePack("worldBehaviorPack", bp,
          "[DEBUG] [importAddon] [importPack] → Behavior Pack Import Response | ", bpLog, bpFailed);
        if ("failed" in step) return step;
        packs.addonPack.behaviorPack = step.result.response!;
      }
      if (rp) {
        const step = await takePack("worldResourcePack", rp,
          "[DEBUG] [importAddon] [importPack] → Resource Pack Import Response | ", rpLog, rpFailed);
        if ("failed" in step) return step;
        packs.addonPack.resourcePack = step.result.response!;
      }
      status("addonPack", ImportStatus.IMPORTED);
    }

    if (analysis.isSkinPack && flags.skinPack) {
      status("skinPack", ImportStatus.IMPORTING);
      const result = await get().importSkinPack(analysis);
      get().addDebug("[DEBUG] [importSkin] [importPack] → Import Response | ", result);
      if (result.error || !result.response) {
        return fail("skinPack", "[importing] [importPack] → Error while importing skin pack | ", result.error_message,
          "pack.errors.import.skinFailed");
      }
      packs.skinPack = result.response;
      status("skinPack", ImportStatus.IMPORTED);
    }

    // A world and a dynamic world are read alike, each with its behavior and resource packs.
    const readWorld = async (dynamic: boolean): Promise<WorldContainer | { failed: string }> => {
      const name = dynamic ? "dynamicWorldPack" : "worldPack";
      const tag = dynamic ? "importDynamic" : "importWorld";
      const reading = start(name, () => (dynamic ? get().importDynamicWorldPack(analysis) : get().importWorldPack(analysis)));
      const bpReading = analysis.hasBehaviorPack && flags.worldBehaviorPack ? start("worldBehaviorPack", readBehaviorPack) : null;
      const rpReading = analysis.hasResourcePack && flags.worldResourcePack && !analysis.isTexturePack
        ? start("worldResourcePack", readResourcePack)
        : null;
      const step = await takePack(name, reading,
        `[DEBUG] [${tag}] [importPack] → Import Response | `,
        "[importing] [importPack] → Error while importing world pack | ",
        dynamic ? "pack.errors.import.dwpFailed" : "pack.errors.import.worldFailed");
      if ("failed" in step) return step;
      const world: WorldContainer = { world: step.result.response! };
      if (bpReading) {
        const bp = await takePack("worldBehaviorPack", bpReading,
          `[DEBUG] [${tag}] [importPack] → Behavior Pack Import Response | `, bpLog, bpFailed);
        if ("failed" in bp) return bp;
        world.behaviorPack = bp.result.response!;
      }
      if (rpReading) {
        const rp = await takePack("worldResourcePack", rpReading,
          `[DEBUG] [${tag}] [importPack] → Resource Pack Import Response | `, rpLog, rpFailed);
        if ("failed" in rp) return rp;
        world.resourcePack = rp.result.response!;
      }
      return world;
    };

    if (readsWorld(analysis, flags)) {
      const world = await readWorld(false);
      if ("failed" in world) return world;
      packs.worldPack = world;
    }
    if (readsDynamicWorld(analysis, flags)) {
      const world = await readWorld(true);
      if ("failed" in world) return world;
      packs.dynamicWorldPack = world;
    }

    if (readsTexturePack(analysis, flags)) {
      status("texturePack", ImportStatus.IMPORTING);
      const result = await get().importTexturePack(analysis);
      get().addDebug("[DEBUG] [importTexture] [importPack] → Import Response | ", result);
      if (result.error || !result.response) {
        const toWorldOrAddon = target === "ADDON" || target === "WORLD" || target === "DYNAMIC_WORLD";
        return fail("texturePack", "[importing] [importPack] → Error while importing texture pack | ", result.error_message,
          toWorldOrAddon ? rpFailed : "pack.errors.import.textureFailed");
      }
      const resourcePack = result.response;
      const icon = analysis.arts.textureIcon;
      const withIcon = () => {
        if (icon) analysis.resourcePack = { ...analysis.resourcePack, packIcon: icon };
      };
      switch (target) {
        case "ADDON":
          packs.addonPack = { ...(packs.addonPack ?? {}), resourcePack };
          analysis.isAddonPack = true;
          analysis.hasResourcePack = true;
          withIcon();
          status("worldResourcePack", ImportStatus.IMPORTED);
          status("addonPack", ImportStatus.IMPORTED);
          break;
        case "NORMAL":
        case "TEXTURE":
          packs.texturePack = resourcePack;
          if (target === "TEXTURE") analysis.isTexturePack = true;
          status("texturePack", ImportStatus.IMPORTED);
          break;
        case "WORLD":
        case "DYNAMIC_WORLD": {
          const dynamic = target === "DYNAMIC_WORLD";
          const key = dynamic ? "dynamicWorldPack" : "worldPack";
          packs[key] = { ...(packs[key] ?? {}), resourcePack };
          if (dynamic) analysis.isDynamicWorldPack = true;
          else analysis.isWorldPack = true;
          withIcon();
          status("worldResourcePack", ImportStatus.IMPORTED);
          break;
        }
        case "SKIN":
          break;
      }
    }
    return packs;
  }

  /** Copies a chosen folder, then loads arts and saves; the failure's message key, or null. */
  async function cloneStep(target: ImportTarget): Promise<string | null> {
    const started = Date.now();
    const t = get().t;
    showCopyToast("clone");
    void debug(`${TRACE}Cloning Folder [START]`);
    const cloned = await actions_.cloneFolderProject(target);
    if (!cloned) {
      void debug(`${TRACE}Cloning Folder [ERROR]`);
      toast.dismiss("clonning-folder");
      return "pack.errors.import.cloningFailed";
    }
    void debug(`${TRACE}Fixing Arts [START]`);
    const [fixed, saved] = await Promise.allSettled([get().fixArts(), get().saveProject()]);
    if (fixed.status === "rejected") {
      get().addError("[import] [importPack] →  Error while fixing arts | ", fixed.reason);
      toast.dismiss("clonning-folder");
      return "pack.errors.import.fixArtsFailed";
    }
    if (saved.status === "rejected") {
      get().addError("[import] [importPack] →  Error while saving project | ", saved.reason);
      toast.dismiss("clonning-folder");
      return "pack.errors.import.saveProjectFailed";
    }
    void debug(`${TRACE}Cloning Folder [SUCCESS]`);
    toast.success(t("bw.clonedFolder"));
    toast.dismiss("clonning-folder");
    get().addDebug("cloned folder", getTime(started, Date.now()));
    return null;
  }

  /** Extracts the chosen archive, then loads arts and saves; the failure's message key, or null. */
  async function unzipStep(target: ImportTarget): Promise<string | null> {
    const started = Date.now();
    const t = get().t;
    showCopyToast("unzip");
    void debug(`${TRACE}Unzipping File [START]`);
    let unzipped = false;
    try {
      unzipped = await actions_.unzipProject(target);
    } catch (err) {
      void debug(`${TRACE}Unzipping File [ERROR]`, err);
    }
    void debug(`${TRACE}Fixing Arts [START]`);
    try {
      await get().fixArts();
    } catch (err) {
      get().addError("[import] [importPack] →  Error while fixing arts | ", err);
      toast.dismiss("unzipping-file");
      return "pack.errors.import.fixArtsFailed";
    }
    void debug(`${TRACE}Saving Project [START]`);
    try {
      await get().saveProject();
    } catch (err) {
      get().addError("[import] [importPack] →  Error while saving project | ", err);
      toast.dismiss("unzipping-file");
      return "pack.errors.import.saveProjectFailed";
    }
    toast.dismiss("unzipping-file");
    if (!unzipped) {
      void debug(`${TRACE}Unzipping File [ERROR]`);
      return "bw.unzippingFileError";
    }
    void debug(`${TRACE}Unzipping File [SUCCESS]`);
    toast.success(t("bw.unzippedFile"));
    get().addDebug("unzipped file", getTime(started, Date.now()));
    return null;
  }

  const actions_ = {
    ...actions,

    async finishImportPackFile(
      analysis: PackAnalysis | null,
      packs: ImportedPacks,
      initial: InitialAnalysis,
      target: ImportTarget,
      uuid?: string,
    ): Promise<Project | null> {
      const { addDebug } = get();
      if (!analysis) {
        addDebug("[DEBUG] [import] [finishImportPackFile] → No Pack Analysis found");
        return null;
      }
      if (!get().importedZipFile && !analysis.isFolder) {
        addDebug("[DEBUG] [import] [finishImportPackFile] → No Zip File was imported");
        return null;
      }
      const before = get().project;
      let project: Project;
      try {
        addDebug("[DEBUG] [import] [finishImportPackFile] → Creating Default Project if not exists");
        project = await buildProject(analysis, initial, uuid);
      } catch (err) {
        void debug("|IMPORT + [createDefaultProject()]| Error in finish import", err);
        throw new Error(`Failed to finish pack import: ${err instanceof Error ? err.message : String(err)}`);
      }
      project = { ...project, ...packs };
      addDebug("[DEBUG] [import] [finishImportPackFile] → Migrating Project");
      const merged = await get().mergeImport(project, target);
      addDebug("[DEBUG] [import] [finishImportPackFile] → Migrated Project | ", merged);
      const published: Project = { ...merged, arts: importedArtSet(merged.arts, before?.arts ?? null) };
      set({ project: published });
      await get().saveProject();
      await get().saveSession();
      return published;
    },

    unzipProject: (target: ImportTarget) => copyContent(target, "unzip"),

    async cloneFolderProject(target: ImportTarget): Promise<boolean> {
      if (!isShellApp()) return false;
      return copyContent(target, "clone");
    },

    fixArts: () => fixArts(get, set),
  };

  /** The project an import makes, before it is merged into the current one. */
  async function buildProject(analysis: PackAnalysis, initial: InitialAnalysis, uuid?: string): Promise<Project> {
    const arts = artSetFromAnalysis(analysis);
    void debug("|IMPORT + [processArts()]| Art set built", arts);
    const packType = getPackTypeFromAnalysis(analysis);
    void debug("|IMPORT + [createDefaultProject()]| Pack type determined:", packType);
    const now = Date.now();
    const current = get().project;
    const id = current?.uuid || uuid || (await getUUIDs(1))[0] || "";
    if (!id) throw new Error("no project id could be obtained");
    const folders = async () => {
      const basePath = await projectFolder(id);
      const outPath = join(basePath, "out");
      // The early copy made its destination inside "out" already: no second round trip.
      const early = earlyCopy;
      const madeEarly = early?.plan.out === outPath && (await early.made.then(() => true, () => false));
      if (!madeEarly) await mkdir(outPath, { recursive: true });
      void debug("|IMPORT + [createDefaultProject()]| Project folders made", basePath);
      return { basePath, outPath };
    };
    const common = {
      packType,
      addonPack: null,
      worldPack: null,
      dynamicWorldPack: null,
      skinPack: null,
      texturePack: null,
      arts,
      packAnalysis: analysis,
      initialAnalyzeResult: initial,
      creationType: CreationType.IMPORT,
    };
    if (!current) {
      const { basePath, outPath } = await folders();
      useStepsStore.getState().setCurrentStep(1);
      return {
        ...common,
        uuid: id,
        dateCreated: now,
        dateUpdated: now,
        paths: { basePath, fileOrFolderPath: analysis.fileOrFolderPath, outPath },
      };
    }
    const paths = current.paths.outPath && current.paths.basePath ? current.paths : { ...current.paths, ...(await folders()) };
    return {
      ...common,
      uuid: current.uuid,
      dateCreated: current.dateCreated,
      dateUpdated: now,
      paths: { ...paths, fileOrFolderPath: analysis.fileOrFolderPath },
    };
  }

  /** The merged art set, keeping the project's own arts when the import flag `arts` is off. */
  function importedArtSet(merged: ProjectArts, before: ProjectArts | null): ProjectArts {
    const previous = before ?? emptyArts();
    const takeArts = get().importState.importFlags.arts;
    const icon = <K extends "worldIcon" | "resourcePackIcon" | "behaviorPackIcon" | "textureIcon">(key: K) =>
      merged[key] ?? previous[key] ?? null;
    return {
      ...merged,
      keyArt: takeArts ? merged.keyArt : previous.keyArt,
      panorama: takeArts ? merged.panorama : previous.panorama,
      marketingArts: takeArts ? merged.marketingArts : previous.marketingArts,
      storeArts: takeArts ? merged.storeArts : previous.storeArts,
      packIcon: takeArts ? merged.packIcon : previous.packIcon,
      thumbnail: takeArts ? merged.thumbnail : previous.thumbnail,
      partnerArt: takeArts ? (merged.partnerArt ?? get().defaultPartnerArt) : previous.partnerArt,
      worldIcon: icon("worldIcon"),
      resourcePackIcon: icon("resourcePackIcon"),
      behaviorPackIcon: icon("behaviorPackIcon"),
      textureIcon: icon("textureIcon"),
    };
  }

  return actions_;
}
