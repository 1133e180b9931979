// The skin viewer's state and the editing of a skin pack's skin list with its skins.json.
import { toast } from "sonner";
import type { SkinEntry } from "../model/types";
import { STEVE_SKIN } from "../packaging/skins";
import { formatLocalizationSkinName } from "../packaging/skinNames";
import { isShellApp } from "../shell/core";
import { exists, remove } from "../shell/fs";
import { deletablePath, projectOutRoot } from "../packaging/artPaths";
import { revokeBlobUrl } from "./art/publish";
import { writeSkinsJson } from "./editing/skinsJson";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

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
        // Translation i of every text names skin i. Its text is the new name only when the name
        // changed: showing a skin or switching its model or price keeps the other languages' names.
        const renamed = index >= 0 && skinPack.skinList[index].name !== skin.name;
        const texts =
          index < 0
            ? skinPack.texts
            : skinPack.texts.map((text) =>
                text.translations.length > index
                  ? {
                      ...text,
                      translations: text.translations.map((translation, i) =>
                        i === index
                          ? { key: formatLocalizationSkinName(skin.name), value: renamed ? skin.name.trim() : translation.value }
                          : translation,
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
      // A texture another skin still names stays: lists saved before imports kept file names
      // distinct can hold two skins on one file.
      const shared = skinPack.skinList.some((other) => other !== entry && other.file_path === entry.file_path);
      if (!shared) await removeTexture(project.uuid, entry.file_path);
      revokeBlobUrl(entry.url_blob_path);
      // Out of the skin pack as it is now: a skin added or renamed meanwhile stays.
      let skinList = null as SkinEntry[] | null;
      updateProject(set, project.uuid, (current) => {
        const pack = current.skinPack;
        if (!pack) return current;
        const index = pack.skinList.indexOf(entry);
        const remaining = pack.skinList.filter((candidate) => candidate !== entry);
        skinList = remaining;
        const texts =
          index < 0
            ? pack.texts
            : pack.texts.map((text) =>
                text.translations.length > index
                  ? { ...text, translations: text.translations.filter((_, i) => i !== index) }
                  : text,
              );
        const skinResolution = remaining.length === 0 ? null : pack.skinResolution;
        return { ...current, skinPack: { ...pack, skinList: remaining, texts, skinResolution } };
      });
      if (!skinList) return;
      await writeSkinsFile(skinList);
      // The skin on show now: one renamed meanwhile is not put back under its old name.
      const shown = get().skin;
      const removedShown = entry === shown || entry.url_blob_path === shown.url_blob_path;
      get().updateSkin(removedShown ? (skinList[0] ?? steveSkin()) : shown);
      void get().saveAllData();
    },
  };
};
