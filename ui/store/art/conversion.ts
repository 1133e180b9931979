// The first conversion step of an upload: the stored form of every slot but the PNG icons is
// JPEG. The name rule is unchanged (".png" and ".jpeg" uploads become ".jpg"; the world icon
// keeps ".jpeg"), but the bytes are checked, so a PNG renamed ".jpg" is re-encoded too and no
// PNG bytes are ever written under a ".jpg" name.
import { convertToJpg, hasJpegBytes } from "../../packaging/images";

/** The text after the last ".", lower-cased: extensions are compared without letter case. */
export function extensionOf(name: string): string {
  return name.slice(name.lastIndexOf(".") + 1).toLowerCase();
}

export const ACCEPTED_UPLOAD_EXTENSIONS: readonly string[] = ["jpg", "png", "jpeg"];

/** The upload as the JPEG the slot stores. `keepJpegName` is the world icon's rule. */
export async function toStoredJpeg(file: File, keepJpegName = false): Promise<File> {
  const extension = extensionOf(file.name);
  if (extension === "png" || (extension === "jpeg" && !keepJpegName)) return convertToJpg(file);
  if (await hasJpegBytes(file)) return file;
  return convertToJpg(file, file.name);
}
