// The skin viewer's state and the editing of a skin pack's skin list with its skins.json.
import { toast } from "sonner";
import type { SkinEntry } from "../model/types";
import { STEVE_SKIN } from "../packaging/skins";
import { formatLocalizationSkinName } from "../packaging/skinNames";
import { isShellApp } from "../shell/core";
import { exists, remove } from "../shell/fs";
import { deletablePath, projectOutRoot } from "./art/artPaths";
import { revokeBlobUrl } from "./art/publish";
import { writeSkinsJson } from "./editing/skinsJson";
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

const SKINS_JSON_TOAST = { id: "dynamic-world-texture-pack-error", closeButton: true } as const;

export const createSkinSlice: SliceCreator<SkinSlice> = (set, get) => {
  /** Writes skins.json for `skinList`; a failure is shown, not thrown. */
  async function writeSkinsFile(skinList: SkinEntry[]): Promise<void> {
    const project = get().project;
    if (!project || !isShellApp()) return;
    try {
      await writeSkinsJson(project, skinList);
    } catch (err) {
      get().addError("[skins] [refreshSkinsJson] → Error saving skins.json | ", err);
      toast.error("Error saving skins.json", SKINS_JSON_TOAST);
    }
  }

  /** Removes a skin's texture; its path may come from an import, so it must stay in the project. */
  async function removeTexture(uuid: string, path: string): Promise<void> {
    if (!path) return;
    const target = deletablePath(await projectOutRoot(uuid), path);
    if (!target) {
      get().addWarn("[skins] [updateSkinFile] → Refusing to delete a skin outside the project's output folder | ", path);
      return;
    }
    try {
      if (await exists(target)) await remove(target);
    } catch {
      // A texture that cannot be removed is left behind; the list no longer names it.
    }
  }

  return {
    skin: steveSkin(),
    options: defaultViewerOptions(),
    editingSkin: null,
    viewer: null,

    updateSkin(skin) {
      const project = get().project;
      const skinPack = project?.skinPack;
      if (!project || !skinPack) return;
      set({ skin });
      let next = skinPack;
      try {
        const index = skinPack.skinList.findIndex((entry) => entry.url_blob_path === skin.url_blob_path);
        const skinList = skinPack.skinList.map((entry) => (entry.url_blob_path === skin.url_blob_path ? skin : entry));
        // Translation i of every text names skin i.
        const texts =
          index < 0
            ? skinPack.texts
            : skinPack.texts.map((text) =>
                text.translations.length > index
                  ? {
                      ...text,
                      translations: text.translations.map((translation, i) =>
                        i === index ? { key: formatLocalizationSkinName(skin.name), value: skin.name.trim() } : translation,
                      ),
                    }
                  : text,
              );
        next = { ...skinPack, skinList, texts };
      } catch (err) {
        get().addError(
          "[modifySkin] [updateSkin] → Found New Error while changing the Skin | ",
          skin,
          "| error message: ",
          err,
        );
      }
      set({ project: { ...(get().project ?? project), skinPack: next } });
    },

    setEditingSkin: (editingSkin) => set({ editingSkin }),

    async refreshSkinsJson() {
      const skinList = get().project?.skinPack?.skinList;
      if (skinList) await writeSkinsFile(skinList);
    },

    async updateSkinFile(entry, removeEntry) {
      if (!isShellApp() || !removeEntry) return;
      const { project, skin } = get();
      const skinPack = project?.skinPack;
      if (!project || !skinPack) return;
      if (!skin || skinPack.skinList.length === 0) {
        get().updateSkin({ ...skin, model: "default", name: "", price: "paid" });
        const current = get().project;
        if (current?.skinPack) set({ project: { ...current, skinPack: { ...current.skinPack, skinResolution: null } } });
        return;
      }
      const index = skinPack.skinList.indexOf(entry);
      const skinList = skinPack.skinList.filter((candidate) => candidate !== entry);
      await removeTexture(project.uuid, entry.file_path);
      revokeBlobUrl(entry.url_blob_path);
      const texts =
        index < 0
          ? skinPack.texts
          : skinPack.texts.map((text) =>
              text.translations.length > index
                ? { ...text, translations: text.translations.filter((_, i) => i !== index) }
                : text,
            );
      const current = get().project ?? project;
      const nextPack = {
        ...(current.skinPack ?? skinPack),
        skinList,
        texts,
        skinResolution: skinList.length === 0 ? null : (current.skinPack ?? skinPack).skinResolution,
      };
      set({ project: { ...current, skinPack: nextPack } });
      await writeSkinsFile(skinList);
      const removedShown = entry === skin || entry.url_blob_path === skin.url_blob_path;
      get().updateSkin(removedShown ? (skinList[0] ?? steveSkin()) : skin);
      void get().saveAllData();
    },
  };
};
