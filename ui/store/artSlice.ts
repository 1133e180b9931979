// The project art store's actions. They come with the art module; until then they refuse.
import type { ActionResult, CheckResult } from "../model/results";
import type { PackType } from "../model/enums";
import { refuse, refusedResult } from "./notBuiltYet";
import type { SliceCreator } from "./storeTypes";

export type ArtSlot =
  | "keyArt"
  | "partnerArt"
  | "panorama"
  | "packIcon"
  | "worldIcon"
  | "resourcePackIcon"
  | "behaviorPackIcon"
  | "textureIcon";

export type ArtListType = "marketingArts" | "storeArts";

/** A file input's change event (source "form") or a list of files (any other source). */
export type ArtFilesInput = { target: { files: FileList | File[] | null } } | FileList | File[];

export interface ArtSlice {
  onKeyArtFileChange(files: ArtFilesInput, slot: ArtSlot, source: string): Promise<ActionResult>;
  onUploadMultipleArtFiles(files: ArtFilesInput, type: "marketingArts", source: string): Promise<ActionResult[]>;
  duplicateDefaultIcon(slot: ArtSlot): Promise<{ success: boolean }>;
  deleteArt(type: ArtSlot | "thumbnail" | ArtListType, index?: number): Promise<void>;
  deletePackPropsByType(packType: PackType): Promise<void>;
  resetArtFiles(): Promise<boolean>;
  deleteArtFile(path: string): Promise<boolean>;
  toggleFavouriteMarketingArt(index: number): void;
  moveArt(listType: ArtListType, fromIndex: number, toIndex: number): void;
  saveAllArts(): Promise<CheckResult>;
  renameArts(name: string): Promise<void>;
}

export const createArtSlice: SliceCreator<ArtSlice> = () => ({
  onKeyArtFileChange: async () => refuse("onKeyArtFileChange", refusedResult("onKeyArtFileChange")),
  onUploadMultipleArtFiles: async () =>
    refuse("onUploadMultipleArtFiles", [refusedResult("onUploadMultipleArtFiles")]),
  duplicateDefaultIcon: async () => refuse("duplicateDefaultIcon", { success: false }),
  deleteArt: async () => refuse("deleteArt", undefined),
  deletePackPropsByType: async () => refuse("deletePackPropsByType", undefined),
  resetArtFiles: async () => refuse("resetArtFiles", false),
  deleteArtFile: async () => refuse("deleteArtFile", false),
  toggleFavouriteMarketingArt: () => refuse("toggleFavouriteMarketingArt", undefined),
  moveArt: () => refuse("moveArt", undefined),
  saveAllArts: async () => refuse("saveAllArts", refusedResult("saveAllArts")),
  renameArts: async () => refuse("renameArts", undefined),
});
