// The import state: analysis results, which components to import and how each went.
import type { InitialAnalysis, PackAnalysis } from "../model/types";

export enum ImportStatus {
  IMPORTING = 0,
  IMPORTED = 1,
  /** Also the idle state. */
  NOT_ALLOWED_TO_IMPORT = 2,
  ERROR_WHILE_IMPORTING = 3,
}

export interface ImportFlags {
  skinPack: boolean;
  addonPack: boolean;
  texturePack: boolean;
  worldPack: boolean;
  dynamicWorldPack: boolean;
  worldBehaviorPack: boolean;
  worldResourcePack: boolean;
  arts: boolean;
}

export interface ImportStatuses {
  skinPack: ImportStatus;
  addonPack: ImportStatus;
  texturePack: ImportStatus;
  worldPack: ImportStatus;
  dynamicWorldPack: ImportStatus;
  marketingArts: ImportStatus;
  storeArts: ImportStatus;
  worldBehaviorPack: ImportStatus;
  worldResourcePack: ImportStatus;
}

export interface ImportState {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalysis | null;
  packFilePath: string | null;
  acceptedImport: boolean;
  fileLoaded: boolean;
  importing: boolean;
  importFlags: ImportFlags;
  importStatus: ImportStatuses;
  /** Reserved; never set. */
  foundErrors: boolean;
}

const idle = ImportStatus.NOT_ALLOWED_TO_IMPORT;

/** A fresh copy of the initial import state (every reset makes a new one). */
export function freshImportState(): ImportState {
  return {
    packAnalysis: null,
    initialAnalyzeResult: null,
    packFilePath: null,
    acceptedImport: false,
    fileLoaded: false,
    importing: false,
    importFlags: {
      skinPack: false,
      addonPack: false,
      texturePack: false,
      worldPack: false,
      dynamicWorldPack: false,
      worldBehaviorPack: false,
      worldResourcePack: false,
      arts: false,
    },
    importStatus: {
      skinPack: idle,
      addonPack: idle,
      texturePack: idle,
      worldPack: idle,
      dynamicWorldPack: idle,
      marketingArts: idle,
      storeArts: idle,
      worldBehaviorPack: idle,
      worldResourcePack: idle,
    },
    foundErrors: false,
  };
}

export const DEFAULT_IMPORT_STATE: Readonly<ImportState> = Object.freeze(freshImportState());
