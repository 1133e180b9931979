// The skin viewer's state. The skin-editing actions come with the skin pack editing module.
import type { SkinEntry } from "../model/types";
import { STEVE_SKIN } from "../packaging/skins";
import { refuse } from "./notBuiltYet";
import type { SliceCreator } from "./storeTypes";

export interface ViewerOptions {
  model: "default" | "slim";
  pixelRatio: number | "match-device";
  background: string;
}

export interface SkinSlice {
  skin: SkinEntry;
  options: ViewerOptions;
  editingSkin: SkinEntry | null;
  /** The 3D viewer instance while the skin pack screen shows one. */
  viewer: object | null;
  updateSkin(skin: SkinEntry): void;
  setEditingSkin(skin: SkinEntry | null): void;
  refreshSkinsJson(): Promise<void>;
  updateSkinFile(entry: SkinEntry, remove: boolean): Promise<void>;
}

/** A fresh copy of the built-in classic skin. */
export const steveSkin = (): SkinEntry => ({ ...STEVE_SKIN });

export const defaultViewerOptions = (): ViewerOptions => ({
  model: "slim",
  pixelRatio: "match-device",
  background: "#17181C",
});

export const createSkinSlice: SliceCreator<SkinSlice> = (set) => ({
  skin: steveSkin(),
  options: defaultViewerOptions(),
  editingSkin: null,
  viewer: null,
  updateSkin: () => refuse("updateSkin", undefined),
  setEditingSkin: (editingSkin) => set({ editingSkin }),
  refreshSkinsJson: async () => refuse("refreshSkinsJson", undefined),
  updateSkinFile: async () => refuse("updateSkinFile", undefined),
});
