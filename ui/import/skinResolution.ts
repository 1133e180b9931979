// The resolution of a skin pack, read from the width of one skin texture's PNG or JPEG header
// without decoding the image. Skins are square or half as high as wide (the old 64×32 layout
// still counts as "64x64"), so the width alone decides; the height is not examined.
import type { SkinResolution } from "../model/types";
import { error as logError } from "../services/logger";

const RESOLUTIONS: ReadonlyMap<number, SkinResolution> = new Map([
  [64, "64x64"],
  [128, "128x128"],
  [256, "256x256"],
  [512, "512x512"],
  [1024, "1024x1024"],
]);

const PNG_SIGNATURE = [137, 80, 78, 71];

/** JPEG start-of-frame markers carry the image size; C4, C8 and CC are other segments. */
const isStartOfFrame = (marker: number) => marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);

/** The width in the image header, or null when the bytes are neither PNG nor JPEG. Throws on a cut-off header. */
function imageWidth(bytes: Uint8Array): number | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (PNG_SIGNATURE.every((value, index) => bytes[index] === value)) return view.getUint32(16);
  if (bytes[0] === 0xff && bytes[1] === 0xd8) {
    let position = 2;
    while (bytes[position] === 0xff) {
      if (isStartOfFrame(bytes[position + 1])) return view.getUint16(position + 7);
      position += 2 + view.getUint16(position + 2);
    }
  }
  return null;
}

/** The skin resolution of a texture's bytes; null for no file, another width, or a broken header. */
export function getSkinResolution(bytes: Uint8Array | null): SkinResolution | null {
  if (!bytes) {
    void logError("[ERROR] [importer] [getSkinResolution] → Skin texture file not found");
    return null;
  }
  try {
    const width = imageWidth(bytes);
    return (width !== null && RESOLUTIONS.get(width)) || null;
  } catch (err) {
    console.error("Error detecting skin resolution", err);
    return null;
  }
}
