// What the skin pack screen does to the project: renaming, model and price switches, deleting,
// reordering, and the pack's name and version. Thin over the skin store's actions; every change
// is published from the project as it is at that moment (updateProject).
import { toast } from "sonner";
import type { SkinEntry, SkinModel, SkinPackRecord, SkinPrice } from "../../model/types";
import { getDefaultTextLanguage } from "../../model/texts";
import { ALEX_SKIN, STEVE_SKIN } from "../../packaging/skins";
import { useAppStore } from "../../store";
import { steveSkin } from "../../store/skinSlice";
import { updateCurrentProject, type ProjectSetter } from "../../store/updateProject";
import { withEveryText } from "../project/packForms";
import { parsePackVersion } from "./skinFormRules";
import {
  distinctNameIn,
  freeSkinCount,
  isPlaceholderSkin,
  MAX_FREE_SKINS,
  moveSkin,
  skinAfterDelete,
} from "./skinListEdits";

export const DEFAULT_SKIN_PACK_NAME = "Default Pack Name";
export const DEFAULT_SKIN_PACK_VERSION = [1, 0, 0];

const store = () => useAppStore.getState();
const setProjectState: ProjectSetter = (update) => useAppStore.setState(update);

const skinList = (): SkinEntry[] => store().project?.skinPack?.skinList ?? [];

/** Changes the skin pack of the current project, if it has one. */
function editSkinPack(change: (pack: SkinPackRecord) => SkinPackRecord): void {
  updateCurrentProject(setProjectState, store, (current) =>
    current.skinPack ? { ...current, skinPack: change(current.skinPack) } : current,
  );
}

/**
 * Tells the user that `wanted` would have shared a texture file with another skin and that the
 * skin is named `given` instead. One toast per name, so several clashes of one import all show.
 */
export function announceRenamedSkin(wanted: string, given: string): void {
  toast.warning(store().t("pack.skin.nameTaken", { name: wanted.trim(), newName: given }), {
    id: `skin-name-taken-${given}`,
    closeButton: true,
  });
}

/** The skin the page shows: the current one while the list holds it, else the first listed. */
export function shownSkinOnOpen(current: SkinEntry, list: readonly SkinEntry[]): SkinEntry {
  if (list.length === 0) return isPlaceholderSkin(current) ? current : steveSkin();
  if (list.some((entry) => entry.url_blob_path === current.url_blob_path)) return current;
  return list[0];
}

/**
 * What the form shows for a pack that has no name or version yet goes into the record, so the
 * field and the package agree.
 */
export function fillSkinPackDefaults(): void {
  const pack = store().project?.skinPack;
  if (!pack) return;
  const unnamed = getDefaultTextLanguage(pack).packName === "";
  const unversioned = !pack.manifest?.header?.version?.length;
  if (!unnamed && !unversioned) return;
  editSkinPack((current) => ({
    ...current,
    texts: unnamed ? withEveryText(current.texts, "packName", DEFAULT_SKIN_PACK_NAME) : current.texts,
    manifest: unversioned
      ? { ...current.manifest, header: { ...current.manifest.header, version: [...DEFAULT_SKIN_PACK_VERSION] } }
      : current.manifest,
  }));
  store().scheduleSave();
}

/** Renames the current skin as the user types; the built-in skins keep their names. */
export function renameCurrentSkin(name: string): void {
  const { skin } = store();
  if (isPlaceholderSkin(skin)) return;
  store().updateSkin({ ...skin, name });
  store().scheduleSave();
}

/**
 * Once the user has finished typing a name: a name whose texture file another skin already
 * has is numbered ("Knight" becomes "Knight 2"), with a toast, so that no two skins are ever
 * packaged to one file.
 */
export function settleCurrentSkinName(): void {
  const { skin } = store();
  if (isPlaceholderSkin(skin)) return;
  const name = distinctNameIn(skinList(), skin);
  if (name === skin.name) return;
  store().updateSkin({ ...skin, name });
  announceRenamedSkin(skin.name, name);
  store().scheduleSave();
}

/** "Steve" (classic arms) or "Alex" (slim arms). With a built-in skin shown, the other built-in one. */
export function setCurrentSkinModel(model: SkinModel): void {
  const { skin } = store();
  if (isPlaceholderSkin(skin)) {
    store().updateSkin({ ...(model === "slim" ? ALEX_SKIN : STEVE_SKIN) });
    return;
  }
  if (skin.model === model) return;
  // The model is part of the texture's file name: a slim "Knight" beside a classic one clashes
  // once both are classic.
  const changed = { ...skin, model };
  const name = distinctNameIn(skinList(), changed);
  store().updateSkin({ ...changed, name });
  if (name !== skin.name) announceRenamedSkin(skin.name, name);
}

/** "Paid" or "Free"; a pack holds at most two free skins. Answers whether the price changed. */
export function setCurrentSkinPrice(price: SkinPrice): boolean {
  const { skin, t } = store();
  if (isPlaceholderSkin(skin) || skin.price === price) return false;
  if (price === "free" && freeSkinCount(skinList()) >= MAX_FREE_SKINS) {
    toast.error(t("pack.errors.exceededMaxFreeSkins"), { id: "exceeded-max-free-skins", closeButton: true });
    return false;
  }
  store().updateSkin({ ...skin, price });
  return true;
}

/**
 * Deletes the current skin with its texture, lines and skins.json entry; the skin that took
 * its place becomes current (the last one when it was the last, Steve when none is left).
 * Answers the skin now current, or null when there was nothing to delete.
 */
export async function deleteCurrentSkin(): Promise<SkinEntry | null> {
  const { skin } = store();
  if (isPlaceholderSkin(skin)) return null;
  const list = skinList();
  const index = list.findIndex((entry) => entry.url_blob_path === skin.url_blob_path);
  if (index < 0) return null;
  await store().updateSkinFile(list[index], true);
  const next = skinAfterDelete(skinList(), index) ?? steveSkin();
  store().updateSkin(next);
  store().setEditingSkin(null);
  return next;
}

/** Moves skin `from` to `to` with its lines, rewrites skins.json and saves. */
export async function reorderSkins(from: number, to: number): Promise<void> {
  if (from === to) return;
  editSkinPack((pack) => moveSkin(pack, from, to));
  await store().refreshSkinsJson();
  await store().saveAllData();
}

/** The pack's name, in every language. */
export function setSkinPackName(name: string): void {
  editSkinPack((pack) => ({ ...pack, texts: withEveryText(pack.texts, "packName", name) }));
  store().scheduleSave();
}

/** The manifest's version, from the text as typed (see parsePackVersion). */
export function setSkinPackVersion(text: string): void {
  editSkinPack((pack) => ({
    ...pack,
    manifest: { ...pack.manifest, header: { ...pack.manifest.header, version: parsePackVersion(text) } },
  }));
  store().scheduleSave();
}
