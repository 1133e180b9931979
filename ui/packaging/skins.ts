// Skin processing: masks, cleaning, model detection, naming and the built-in skins.
import type { SkinEntry } from "../model/types";

export { loadMasks, getSkinMask } from "./skinMasks";
export { applyLayoutMask, cleanUnusedPixels, detectSkinType } from "./skinPixels";
export type { SkinDescription, SkinType } from "./skinPixels";
export { formatLocalizationSkinName, formatSkinFilePath, getSkinDefaultName } from "./skinNames";
export type { SkinNameTexts } from "./skinNames";

// Built-in skins have no file: both paths hold the asset's URL as the page loads it.
const STEVE_SKIN_URL = "/images/steve_skin.png";
const ALEX_SKIN_URL = "/images/alex_skin.png";

/** Classic-armed placeholder, shown while a project has no skins. */
export const STEVE_SKIN: Readonly<SkinEntry> = Object.freeze({
  file_name: "steve.png",
  name: "Steve",
  model: "default",
  price: "paid",
  file_path: STEVE_SKIN_URL,
  url_blob_path: STEVE_SKIN_URL,
});

/** Slim-armed placeholder. */
export const ALEX_SKIN: Readonly<SkinEntry> = Object.freeze({
  file_name: "alex.png",
  name: "Alex",
  model: "slim",
  price: "paid",
  file_path: ALEX_SKIN_URL,
  url_blob_path: ALEX_SKIN_URL,
});
