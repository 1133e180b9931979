// Packaging flags and their setters. The packaging flow comes with the packaging module;
// until then its actions refuse.
import type { CheckResult } from "../model/results";
import type { ArtEntry } from "../model/types";
import type { PackType } from "../model/enums";
import { refuse, refusedResult } from "./notBuiltYet";
import type { SliceCreator } from "./storeTypes";

export interface PackagingSlice {
  packaging: boolean;
  passedForPackaging: boolean;
  packagingError: boolean;
  /** The archive the last successful run wrote. */
  outputZipFile: string | null;
  setPackaging(value: boolean): void;
  setPassedForPackaging(value: boolean): void;
  setPackagingError(value: boolean): void;
  setOutputZipFile(path: string | null): void;

  packageProject(force?: boolean): Promise<void>;
  handlePackaging(
    name: string,
    worldIcon: ArtEntry | null,
    resourcePackIcon: ArtEntry | null,
    behaviorPackIcon: ArtEntry | null,
    force: boolean,
  ): Promise<void>;
  packagePack(name: string, archivePath: string, result: CheckResult, packType: PackType, force: boolean): Promise<void>;
  getOutputFolder(name: string): Promise<string | undefined>;
  finishPackaging(archivePath: string): Promise<CheckResult>;
  clearOutFolders(): Promise<boolean>;
  fixProjectMetadata(): Promise<void>;
}

const notYet = (action: string) => {
  throw new Error(refuse(action, `${action} is not available in this build yet`));
};

export const createPackagingSlice: SliceCreator<PackagingSlice> = (set) => ({
  packaging: false,
  passedForPackaging: false,
  packagingError: false,
  outputZipFile: null,
  setPackaging: (packaging) => set({ packaging }),
  setPassedForPackaging: (passedForPackaging) => set({ passedForPackaging }),
  setPackagingError: (packagingError) => set({ packagingError }),
  setOutputZipFile: (outputZipFile) => set({ outputZipFile }),

  packageProject: async () => refuse("packageProject", undefined),
  handlePackaging: async () => notYet("handlePackaging"),
  packagePack: async () => notYet("packagePack"),
  getOutputFolder: async () => refuse("getOutputFolder", undefined),
  finishPackaging: async () => refuse("finishPackaging", refusedResult("finishPackaging")),
  clearOutFolders: async () => refuse("clearOutFolders", false),
  fixProjectMetadata: async () => refuse("fixProjectMetadata", undefined),
});
