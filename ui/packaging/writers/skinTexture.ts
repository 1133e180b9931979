// A skin's texture as the game wants it: decoded, with every pixel outside the skin layout
// cleared, encoded as PNG. The only image work of packaging, one canvas per skin.
import type { SkinEntry, SkinResolution } from "../../model/types";
import { loadImage } from "../images";
import { cleanUnusedPixels, loadMasks } from "../skins";

/** The masks must be decoded before any skin is cleaned. */
export const prepareSkinMasks = (): Promise<void> => loadMasks();

async function skinBlob(skin: SkinEntry): Promise<Blob> {
  if (skin.file) return skin.file;
  const reply = await fetch(skin.url_blob_path);
  if (!reply.ok) throw new Error(`skin image not found: ${skin.url_blob_path}`);
  return reply.blob();
}

export async function cleanSkinTexture(skin: SkinEntry, resolution: SkinResolution | null): Promise<Uint8Array> {
  const image = await loadImage(await skinBlob(skin));
  const canvas = cleanUnusedPixels(image, skin.model === "slim", resolution === "64x64");
  const png = await new Promise<Blob>((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("PNG encoding failed"))), "image/png"),
  );
  return new Uint8Array(await png.arrayBuffer());
}
