// How a skin's display name becomes its texture file name and its localization key.
import { isPlainSegment } from "../model/safePaths";

const NOT_NAME_SAFE = /[^A-Za-z0-9_\-.]/g;

/** Trims, turns every blank into "_" and drops everything the game's file names avoid. */
function toNameSafe(name: string): string {
  return name.trim().replace(/\s/g, "_").replace(NOT_NAME_SAFE, "");
}

/**
 * Texture file name of a skin. Names that already carry a model prefix are kept as they are
 * when they are one plain file name; any other such name is formatted like a display name, so
 * the result never leaves the skin pack's folder ("custom_x/../../settings.json" gives
 * "custom_custom_x....settings.json.png"). skins.json names the textures with this same
 * function, so it always matches the files written.
 */
export function formatSkinFilePath(name: string, model: string): string {
  if ((name.includes("custom_") || name.includes("customSlim_")) && isPlainSegment(name)) return name;
  const prefix = model === "default" ? "custom_" : "customSlim_";
  return `${prefix}${toNameSafe(name)}.png`;
}

/**
 * The texture file a skin is packaged to, as the file systems and the game's pack loader
 * compare it: letter case aside. Two skins with the same key would overwrite each other's
 * texture, so validation refuses them and imports and renames avoid them.
 */
export function textureFileKey(skin: { readonly name: string; readonly model: string }): string {
  return formatSkinFilePath(skin.name, skin.model).toLowerCase();
}

/**
 * `name` when `isTaken` accepts it, else the first free name of "<name> 2", "<name> 3", ...;
 * a name that already ends in a number counts on from it ("Knight 2" gives "Knight 3").
 * `isTaken` must accept some name of the series, as it does for any finite list of skins.
 */
export function distinctSkinName(name: string, isTaken: (candidate: string) => boolean): string {
  if (!isTaken(name)) return name;
  const trimmed = name.trim();
  const numbered = /^(.*\S) (\d+)$/.exec(trimmed);
  const stem = numbered ? numbered[1] : trimmed;
  for (let n = numbered ? Number(numbered[2]) + 1 : 2; ; n++) {
    const candidate = `${stem} ${n}`;
    if (!isTaken(candidate)) return candidate;
  }
}

/** The skin's part of its localization key ("skin.<pack>.<this>"). */
export function formatLocalizationSkinName(name: string): string {
  return toNameSafe(name.replaceAll("custom_", "").replaceAll("customSlim_", ""));
}

/** The text shapes read here; a pack's texts have more members. */
export interface SkinNameTexts {
  readonly translations: ReadonlyArray<{ readonly key: string; readonly value: string }>;
}

/** Display name of an imported skin: its translation in the pack's first text, else its key. */
export function getSkinDefaultName(
  texts: ReadonlyArray<SkinNameTexts>,
  skinLocalizationName: string,
  packLocalizationName: string,
): string {
  const key = `skin.${packLocalizationName}.${skinLocalizationName}`;
  const translation = texts[0]?.translations.find((entry) => entry.key === key);
  return translation ? translation.value : skinLocalizationName;
}
