// The skin pack record's list edits, pure: records in, new records out. Translation i of every
// text names skin i (its .lang line), so every edit of the list moves the lines with it.
import type { PackText, SkinEntry, SkinPackRecord, SkinResolution, Translation } from "../../model/types";
import { ALEX_SKIN, STEVE_SKIN } from "../../packaging/skins";
import { distinctSkinName, formatLocalizationSkinName, textureFileKey } from "../../packaging/skinNames";

export const MAX_FREE_SKINS = 2;

/** The built-in Steve or Alex, shown while the pack has no skin of its own. */
export function isPlaceholderSkin(skin: Pick<SkinEntry, "url_blob_path">): boolean {
  return skin.url_blob_path === STEVE_SKIN.url_blob_path || skin.url_blob_path === ALEX_SKIN.url_blob_path;
}

/**
 * A skin's display name from its image file's name: the model prefixes the game's own files
 * carry and the extension (any letter case) go, underscores become spaces
 * ("custom_Blue_Knight.png" gives "Blue Knight").
 */
export function skinNameFromFileName(fileName: string): string {
  return fileName.replaceAll("custom_", "").replaceAll("customSlim_", "").replace(/\.png/gi, "").replaceAll("_", " ");
}

/** Whether `name` for `skin` would give the texture file of another skin of `list`. */
export function isSkinNameTaken(list: readonly SkinEntry[], skin: SkinEntry, name: string): boolean {
  const key = textureFileKey({ name, model: skin.model });
  return list.some((other) => other.url_blob_path !== skin.url_blob_path && textureFileKey(other) === key);
}

/** `skin`'s name, or the first numbered variant that no other skin of `list` clashes with. */
export function distinctNameIn(list: readonly SkinEntry[], skin: SkinEntry): string {
  return distinctSkinName(skin.name, (candidate) => isSkinNameTaken(list, skin, candidate));
}

export const translationOf = (skin: Pick<SkinEntry, "name">): Translation => ({
  key: formatLocalizationSkinName(skin.name),
  value: skin.name.trim(),
});

/** Moves one item of `list` from `from` to `to`, as a drag from one row to another does. */
export function moveItem<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}

/**
 * The pack with skin `from` moved to `to`. The lines move in every text that has one per skin;
 * a text with fewer lines has none to move.
 */
export function moveSkin(pack: SkinPackRecord, from: number, to: number): SkinPackRecord {
  const count = pack.skinList.length;
  if (from === to || from < 0 || to < 0 || from >= count || to >= count) return pack;
  return {
    ...pack,
    skinList: moveItem(pack.skinList, from, to),
    texts: pack.texts.map((text) =>
      text.translations.length >= count ? { ...text, translations: moveItem(text.translations, from, to) } : text,
    ),
  };
}

/**
 * A text with one line per skin of `list` and `added` after them. Lines a text lacks for the
 * skins already listed are filled with those skins' names, so each new line lands at its
 * skin's index; lines beyond the list are kept after the new ones.
 */
function withLinesFor(text: PackText, list: readonly SkinEntry[], added: readonly SkinEntry[]): PackText {
  const own = text.translations.slice(0, list.length);
  const missing = list.slice(own.length).map(translationOf);
  return {
    ...text,
    translations: [...own, ...missing, ...added.map(translationOf), ...text.translations.slice(list.length)],
  };
}

/** The pack with `added` appended, their lines in every text, and the resolution when it had none. */
export function withAddedSkins(
  pack: SkinPackRecord,
  added: readonly SkinEntry[],
  resolution: SkinResolution | null,
): SkinPackRecord {
  if (added.length === 0) return pack;
  return {
    ...pack,
    skinList: [...pack.skinList, ...added],
    texts: pack.texts.map((text) => withLinesFor(text, pack.skinList, added)),
    skinResolution: pack.skinResolution ?? resolution,
  };
}

/** The skin that takes over after deleting the one at `index`: the one that took its place. */
export function skinAfterDelete(list: readonly SkinEntry[], index: number): SkinEntry | null {
  if (list.length === 0) return null;
  return list[Math.min(index, list.length - 1)];
}

export const freeSkinCount = (list: readonly SkinEntry[]): number => list.filter((skin) => skin.price === "free").length;
