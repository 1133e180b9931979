// Whether a skin pack can be packaged.
import { PackType } from "../../model/enums";
import type { CheckResult } from "../../model/results";
import type { SkinPackRecord } from "../../model/types";
import { hasPlainLangFileName } from "../packFormats";
import { textureFileKey } from "../skinNames";

const MIN_SKINS = 6;
const MAX_SKINS = 70;
const MAX_FREE_SKINS = 2;

const fail = (message: string): CheckResult => ({ success: false, message });

/**
 * True when two skins would be written to the same texture file, the second overwriting the
 * first. Letter case does not count: "Bob" and "bob" are one file on case-insensitive file
 * systems and to the game's pack loader.
 */
function hasSharedTextureFile(skinPack: SkinPackRecord): boolean {
  const seen = new Set<string>();
  for (const skin of skinPack.skinList) {
    const file = textureFileKey(skin);
    if (seen.has(file)) return true;
    seen.add(file);
  }
  return false;
}

/** `packType` is the project's: only a pure skin pack must hold the minimum number of skins. */
export function checkSkinFilesAndForms(
  skinPack: SkinPackRecord | null | undefined,
  packType: PackType,
): CheckResult {
  if (!skinPack) return fail("pack.errors.skinPackUndefined");
  const skins = skinPack.skinList ?? [];
  if (packType === PackType.SKIN && skins.length < MIN_SKINS) return fail("pack.errors.skinPackNeedsMoreSkins");
  if (!skinPack.texts?.length || skinPack.texts[0].packName === "") return fail("pack.errors.skinPackNeedsName");
  if ((skinPack.manifest?.header?.version ?? []).length === 0) return fail("pack.errors.skinPackNeedsVersion");
  if (skins.length > MAX_SKINS) return fail("pack.errors.skinPackTooManySkins");
  if (skins.some((skin) => skin.name === "")) return fail("pack.errors.skinPackSkinNeedsName");
  if (skins.filter((skin) => skin.price === "free").length > MAX_FREE_SKINS) {
    return fail("pack.errors.exceededMaxFreeSkins");
  }
  if (hasSharedTextureFile({ ...skinPack, skinList: skins })) return fail("pack.errors.skinPackSharedTextureFile");
  if (!skinPack.texts.every(hasPlainLangFileName)) {
    return { success: false, message: "pack.errors.textLanguageNotAFileName", type: "bw.skin" };
  }
  return { success: true };
}
