// Image operations on the web view's own decoder and 2D canvas. Nothing here touches the
// disk: files go in and out as in-memory blobs, and callers decide sizes and when to run.
import { readPsd } from "ag-psd";

/** The parts of an art entry that a redraw reads and writes. */
export interface ArtImage {
  /** A URL the page can display: an object URL or a data URL. */
  url_blob_path: string;
  file?: File | null;
  path: string;
  virtual_path: string;
}

const JPEG_QUALITY = 0.9;

/**
 * Decodes `file` and resolves with the image element; its `width` and `height` are the
 * natural size. The object URL in `src` stays alive: the caller either keeps it as the
 * display source or revokes it when rejecting the image.
 */
export function loadImage(file: Blob): Promise<HTMLImageElement> {
  console.debug("[DEBUG] [loadImage] → Processing image for production");
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      console.debug("[DEBUG] [loadImage] → Image loaded for production");
      resolve(image);
    };
    image.onerror = (event) => {
      console.error("[DEBUG] [loadImage] → Image failed to load for production", event);
      reject(new Error("Image failed to load"));
    };
    image.src = URL.createObjectURL(file);
  });
}

/** Replaces the last extension of `name` by `extension`, or appends it when there is none. */
export function replaceExtension(name: string, extension: string): string {
  return name.replace(/\.[^./]*$/, "") + extension;
}

/** The name of a ".psd" file (any letter case) as a JPEG; other names stay unchanged. */
export function psdNameToJpeg(name: string): string {
  return name.replace(/\.psd$/i, ".jpg");
}

function createCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function canvasToBlob(canvas: HTMLCanvasElement, type: string, quality?: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

/** Decodes a file through a temporary object URL, released once decoding has finished. */
async function decodeFile(file: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(file);
  try {
    return await new Promise<HTMLImageElement>((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => reject(new Error("Failed to load image"));
      image.src = url;
    });
  } finally {
    // A decoded element keeps its pixels; the URL is no longer needed to draw it.
    URL.revokeObjectURL(url);
  }
}

/** Re-encodes a file as JPEG (quality 0.9) at its own size. Transparency is lost. */
export async function convertToJpg(file: File, name?: string): Promise<File> {
  const image = await decodeFile(file);
  const canvas = createCanvas(image.naturalWidth, image.naturalHeight);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Failed to get canvas 2D context");
  context.drawImage(image, 0, 0);
  const blob = await canvasToBlob(canvas, "image/jpeg", JPEG_QUALITY);
  if (!blob) throw new Error("Conversion to JPEG failed");
  return new File([blob], name ?? replaceExtension(file.name, ".jpg"), { type: "image/jpeg" });
}

/** Re-encodes a file as PNG at its own size. */
export async function convertToPng(file: File): Promise<File> {
  const image = await decodeFile(file);
  const canvas = createCanvas(image.naturalWidth, image.naturalHeight);
  const context = canvas.getContext("2d");
  if (!context) {
    console.error("[DEBUG] [convertToPng] → Failed to get canvas 2D context");
    throw new Error("Failed to get canvas 2D context");
  }
  context.drawImage(image, 0, 0);
  const blob = await canvasToBlob(canvas, "image/png");
  if (!blob) {
    console.error("[DEBUG] [convertToPng] → Conversion to PNG failed");
    throw new Error("Conversion to PNG failed");
  }
  return new File([blob], replaceExtension(file.name, ".png"), { type: "image/png" });
}

/** Flattens a Photoshop document to a JPEG through its composite image. */
export async function convertPsdToJpeg(file: File, quality = JPEG_QUALITY): Promise<File> {
  const bytes = await file.arrayBuffer();
  const psd = readPsd(bytes, { skipLayerImageData: false });
  const canvas = psd.canvas;
  if (!canvas) throw new Error("Failed to create canvas from PSD file.");
  const blob = await canvasToBlob(canvas, "image/jpeg", quality);
  if (!blob) throw new Error("Failed to create blob from canvas.");
  return new File([blob], psdNameToJpeg(file.name), { type: "image/jpeg" });
}

const JPEG_SIGNATURE = [0xff, 0xd8, 0xff];

/** Whether the bytes are a JPEG, whatever the file's name says. */
export async function hasJpegBytes(file: Blob): Promise<boolean> {
  const head = new Uint8Array(await file.slice(0, JPEG_SIGNATURE.length).arrayBuffer());
  return JPEG_SIGNATURE.every((byte, i) => head[i] === byte);
}

/** Picks the encoding of a redraw: the one asked for, else the art file's own, else PNG. */
export function redrawMimeType(art: Pick<ArtImage, "file">, mimeType?: string): string {
  return mimeType || art.file?.type || "image/png";
}

/**
 * Redraws an art entry stretched to exactly `width` × `height` (nothing is cropped; other
 * aspect ratios are distorted) and returns a new entry backed by a data URL.
 */
export function downscaleImage(
  art: ArtImage,
  width: number,
  height: number,
  mimeType?: string,
): Promise<ArtImage> {
  const type = redrawMimeType(art, mimeType);
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      try {
        const canvas = createCanvas(width, height);
        const context = canvas.getContext("2d");
        if (!context) {
          reject(new Error("Failed to create thumbnail"));
          return;
        }
        context.drawImage(image, 0, 0, width, height);
        const dataUrl = canvas.toDataURL(type, 1);
        const bytes = dataURLToArrayBuffer(dataUrl);
        resolve({
          url_blob_path: dataUrl,
          file: new File([bytes], art.file?.name ?? "", { type }),
          path: art.path,
          virtual_path: "",
        });
      } catch (error) {
        reject(error);
      }
    };
    // The element's error event carries no message; the log and crash report need one.
    image.onerror = () =>
      reject(new Error(`Couldn't redraw ${art.file?.name || "the image"} at ${width} x ${height}: it could not be loaded`));
    image.src = art.url_blob_path;
  });
}

/** The bytes carried by a Base64 data URL (everything after its first ","). */
export function dataURLToArrayBuffer(dataUrl: string): ArrayBuffer {
  const binary = atob(dataUrl.slice(dataUrl.indexOf(",") + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes.buffer;
}
