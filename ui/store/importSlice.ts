// The import slice: the import state and its setters. The reading, analysis and copying
// actions come with the import module; until then they refuse.
import type { ZipReader } from "@zip.js/zip.js";
import type { ImportTarget } from "../model/enums";
import type { InitialAnalysis, PackAnalysis, PackRecord, Project, SkinPackRecord, WorldContainer } from "../model/types";
import type { DirEntry, TreeEntry } from "../shell/fs";
import { info } from "../services/logger";
import { freshImportState, type ImportFlags, type ImportState, type ImportStatus, type ImportStatuses } from "./importState";
import { refuse } from "./notBuiltYet";
import type { SliceCreator } from "./storeTypes";

/** What the user chose: a folder listing or a file's bytes. */
export type ImportSource =
  | { folder: Array<TreeEntry | DirEntry>; folderPath: string; isFolder: true }
  | { file: File; filePath: string; isFolder: false };

export interface AnalysisResult {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalysis;
}

/** Result of reading one component. */
export interface ImportResult<T> {
  response: T | null;
  error: boolean;
  error_message: string;
}

export interface ImportOutcome {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalysis | null;
  error: null | { message: string };
}

export interface ImportedPacks {
  skinPack?: SkinPackRecord | null;
  worldPack?: WorldContainer | null;
  dynamicWorldPack?: WorldContainer | null;
  behaviorPack?: PackRecord | null;
  resourcePack?: PackRecord | null;
  texturePack?: PackRecord | null;
}

export interface ImportSlice {
  importedZipFile: ZipReader<unknown> | null;
  importState: ImportState;
  /** Reserved; the first-pass result is kept in `importState`. */
  initialAnalyzeResult: null;

  openFileOrFolder(target: ImportTarget, isFolder: boolean): Promise<boolean>;
  analyzePackFile(source: ImportSource, target: ImportTarget): Promise<AnalysisResult>;
  importPack(target: ImportTarget, analysis?: PackAnalysis, initial?: InitialAnalysis): Promise<ImportOutcome>;
  importSkinPack(analysis: PackAnalysis): Promise<ImportResult<SkinPackRecord>>;
  importWorldPack(analysis: PackAnalysis): Promise<ImportResult<WorldContainer>>;
  importDynamicWorldPack(analysis: PackAnalysis): Promise<ImportResult<WorldContainer>>;
  importBehaviorPack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importResourcePack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  importTexturePack(analysis: PackAnalysis): Promise<ImportResult<PackRecord>>;
  finishImportPackFile(
    analysis: PackAnalysis,
    packs: ImportedPacks,
    initial: InitialAnalysis,
    target: ImportTarget,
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
}

const refusedRead = <T>(action: string): ImportResult<T> =>
  refuse(action, { response: null, error: true, error_message: `${action} is not available in this build yet` });

export const createImportSlice: SliceCreator<ImportSlice> = (set, get) => ({
  importedZipFile: null,
  importState: freshImportState(),
  initialAnalyzeResult: null,

  openFileOrFolder: async () => refuse("openFileOrFolder", false),
  analyzePackFile: async () => {
    throw new Error(refuse("analyzePackFile", "analyzePackFile is not available in this build yet"));
  },
  importPack: async () =>
    refuse("importPack", {
      packAnalysis: null,
      initialAnalyzeResult: null,
      error: { message: "importPack is not available in this build yet" },
    }),
  importSkinPack: async () => refusedRead("importSkinPack"),
  importWorldPack: async () => refusedRead("importWorldPack"),
  importDynamicWorldPack: async () => refusedRead("importDynamicWorldPack"),
  importBehaviorPack: async () => refusedRead("importBehaviorPack"),
  importResourcePack: async () => refusedRead("importResourcePack"),
  importTexturePack: async () => refusedRead("importTexturePack"),
  finishImportPackFile: async () => refuse("finishImportPackFile", null),
  unzipProject: async () => refuse("unzipProject", false),
  cloneFolderProject: async () => refuse("cloneFolderProject", false),
  fixArts: async () => refuse("fixArts", undefined),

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
    set({ importState: freshImportState() });
  },
  getImportState: () => get().importState,
});
