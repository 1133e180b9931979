// The import slice: the import state and its setters, the import itself (import/importActions.ts)
// and the merge of an imported project into the current one.
import { CreationType, PackType, type ImportTarget } from "../model/enums";
import { getPackTypeFromAnalysis } from "../model/packType";
import type {
  AnalysisArts,
  ArtEntry,
  InitialAnalysis,
  PackAnalysis,
  PackRecord,
  Project,
  ProjectArts,
  SkinPackRecord,
} from "../model/types";
import { getSidebarSteps } from "../packaging/validation/sidebarSteps";
import { info } from "../services/logger";
import type { ArtPatch, SingleArtKey } from "./art/artTypes";
import { publishArts } from "./art/publish";
import { iconPathForWorld, mergeImportedComponents } from "./import/componentMerge";
import { freshImportState, type ImportFlags, type ImportState, type ImportStatus, type ImportStatuses } from "./importState";
import type { ImportedArchive } from "../import/hostSources";
import type { ImportResult } from "../import/readers";
import type { ArchiveProgress } from "../shell/commands";
import { createImportActions, type AnalysisResult, type ImportedPacks, type ImportOutcome, type ImportSource } from "./import/importActions";
import { discardStagedSource } from "./import/staging";
import { stepPosition, useStepsStore } from "./stepsStore";
import type { SliceCreator } from "./storeTypes";

export type { AnalysisResult, ImportedPacks, ImportOutcome, ImportSource } from "./import/importActions";
export type { ImportResult } from "../import/readers";

export interface ImportSlice {
  /** The archive being imported (null for folder imports); its bytes stay on the host. */
  importedZipFile: ImportedArchive | null;
  /** The latest progress report of the host's extraction, copy or pack-archive writing. */
  importProgress: ArchiveProgress | null;
  importState: ImportState;
  /** Reserved; the first-pass result is kept in `importState`. */
  initialAnalyzeResult: null;

  openFileOrFolder(target: ImportTarget, isFolder: boolean): Promise<boolean>;
  /**
   * Analyses a source the user already chose (in the dialog, or handed to the app by the file
   * manager or the command line): true when it holds a pack of some kind.
   */
  openChosenSource(target: ImportTarget, chosen: string, isFolder: boolean): Promise<boolean>;
  analyzePackFile(source: ImportSource, target: ImportTarget): Promise<AnalysisResult>;
  importPack(target: ImportTarget, analysis?: PackAnalysis, initial?: InitialAnalysis): Promise<ImportOutcome>;
  importSkinPack(analysis: PackAnalysis): Promise<ImportResult<SkinPackRecord>>;
  importWorldPack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importDynamicWorldPack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importBehaviorPack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importResourcePack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importTexturePack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  /** `uuid`: the id the import's pack archives were written for, used when there is no project. */
  finishImportPackFile(
    analysis: PackAnalysis | null,
    packs: ImportedPacks,
    initial: InitialAnalysis,
    target: ImportTarget,
    uuid?: string,
  ): Promise<Project | null>;
  unzipProject(target: ImportTarget): Promise<boolean>;
  cloneFolderProject(target: ImportTarget): Promise<boolean>;
  fixArts(): Promise<void>;
  setImportFlag(name: keyof ImportFlags, value: boolean): void;
  setImportFlags(flags: Partial<ImportFlags>): void;
  setImportStatus(name: keyof ImportStatuses, value: ImportStatus): void;
  setImportValue<K extends keyof ImportState>(name: K, value: ImportState[K]): void;
  resetImport(): void;
  getImportState(): ImportState;
  /** The project that importing `imported` for `target` makes of the current one (not published). */
  mergeImport(imported: Project, target: ImportTarget): Promise<Project>;
  /** Publishes the current art set with the imported art taken in, and answers it. */
  mergeArts(newArts: ProjectArts | AnalysisArts, target: Project): Promise<ProjectArts>;
}

/** The order in which imported single images replace the current ones. */
const MERGED_SINGLE_ARTS = ["keyArt", "partnerArt", "panorama", "packIcon", "thumbnail", "worldIcon"] as const;

export const createImportSlice: SliceCreator<ImportSlice> = (set, get) => ({
  importedZipFile: null,
  importProgress: null,
  importState: freshImportState(),
  initialAnalyzeResult: null,

  ...createImportActions(set, get),

  setImportFlag: (name, value) =>
    set((state) => ({
      importState: { ...state.importState, importFlags: { ...state.importState.importFlags, [name]: value } },
    })),
  setImportFlags: (flags) =>
    set((state) => ({
      importState: { ...state.importState, importFlags: { ...state.importState.importFlags, ...flags } },
    })),
  setImportStatus: (name, value) =>
    set((state) => ({
      importState: { ...state.importState, importStatus: { ...state.importState.importStatus, [name]: value } },
    })),
  setImportValue: (name, value) => set((state) => ({ importState: { ...state.importState, [name]: value } })),
  resetImport() {
    void info("|IMPORT| [resetImport] → Resetting Import");
    // The content the host staged for the source chosen last goes with the import state.
    discardStagedSource();
    set({ importState: freshImportState() });
  },
  getImportState: () => get().importState,

  async mergeImport(imported, target) {
    const current = get().project;
    if (!current || current.packType === PackType.NONE) {
      const project: Project = {
        ...imported,
        packType: getPackTypeFromAnalysis(imported.packAnalysis),
        creationType: CreationType.IMPORT,
      };
      if (project.worldPack || project.dynamicWorldPack) project.addonPack = null;
      return get().fixProjectTexts(project);
    }
    const result: Project = { ...current };
    void info("|MIGRATE_PROJECTS| Assigned new paths", imported.paths, imported.arts, current.arts);
    void info("|MIGRATE_PROJECTS| Migrating", imported.packType, "into", current.packType);
    const analysis = imported.packAnalysis;
    if (analysis) {
      result.packAnalysis = analysis;
      const incoming: Project = { ...imported, packType: getPackTypeFromAnalysis(analysis) };
      mergeImportedComponents(result, incoming, current, target, analysis, {
        info: (message, ...rest) => void info(message, ...rest),
        debug: (message, ...rest) => get().addDebug(message, ...rest),
      });
      result.creationType = CreationType.MIGRATION;
    } else {
      result.creationType = CreationType.IMPORT;
    }
    if (imported.arts && analysis) result.arts = await get().mergeArts(imported.arts, result);
    result.paths = imported.paths;
    useStepsStore.getState().setCurrentStep(stepPosition(getSidebarSteps(result.packType).stepsPath));
    return get().fixProjectTexts(result);
  },

  async mergeArts(newArts, target) {
    const project = get().project;
    if (!project) {
      return { ...(newArts as ProjectArts), marketingArts: [...newArts.marketingArts], storeArts: [...newArts.storeArts] };
    }
    const taken: ArtPatch = {};
    const replace = async (key: SingleArtKey, entry: ArtEntry | null) => {
      try {
        await get().deleteArt(key);
      } catch (err) {
        get().addWarn(`[merge] [mergeArts] → Failed to delete ${key} | `, err);
      }
      taken[key] = entry;
    };
    for (const key of MERGED_SINGLE_ARTS) {
      const entry = newArts[key];
      if (entry) await replace(key, entry);
    }
    // A pack's icon that is not imported leaves the current one in place.
    for (const key of ["resourcePackIcon", "behaviorPackIcon"] as const) {
      const entry = newArts[key];
      if (entry) await replace(key, { ...entry, path: iconPathForWorld(entry.path ?? "", target) });
    }
    if (newArts.textureIcon) await replace("textureIcon", newArts.textureIcon);

    let merged: ProjectArts = project.arts;
    publishArts(set, project.uuid, (arts) => {
      const patch: ArtPatch = { ...taken };
      if (newArts.marketingArts?.length) patch.marketingArts = [...(arts.marketingArts ?? []), ...newArts.marketingArts];
      if (newArts.storeArts?.length) patch.storeArts = [...(arts.storeArts ?? []), ...newArts.storeArts];
      merged = { ...arts, ...patch };
      return patch;
    });
    return merged;
  },
});
