// Pixel work on skins: clearing what the player model never shows, and telling classic
// arms from slim ones. Failures are reported to the developer console and never drop a
// skin: the caller always gets a canvas (or an answer) back.
import { getSkinMask } from "./skinMasks";

/** Skins up to this size are matched to their mask pixel by pixel. */
const LARGEST_MASK_SIZE = 128;

/** 64 × 64 fallback size for an image whose size cannot be read. */
const DEFAULT_SKIN_SIZE = 64;

export type SkinType = "Steve" | "Alex" | "Unknown";

/** Fields that describe a skin without pixels (a skins.json record, raw bytes, ...). */
export interface SkinDescription {
  readonly model?: unknown;
  readonly geometry?: unknown;
  readonly buffer?: unknown;
  readonly width?: unknown;
  readonly height?: unknown;
}

function numericSize(source: object): { width: number; height: number } | null {
  const { width, height } = source as { width?: unknown; height?: unknown };
  return typeof width === "number" && typeof height === "number" ? { width, height } : null;
}

function createCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

function emptyCanvasFor(image: object | null | undefined): HTMLCanvasElement {
  const { width, height } = (image ?? {}) as { width?: unknown; height?: unknown };
  return createCanvas(
    typeof width === "number" ? width : DEFAULT_SKIN_SIZE,
    typeof height === "number" ? height : DEFAULT_SKIN_SIZE,
  );
}

/**
 * Makes every image pixel transparent whose mask pixel is transparent; colour channels are
 * left alone. Skins up to 128 × 128 are matched to the mask by row-major index (the pack's
 * resolution makes both the same size) and an index beyond the mask counts as unused.
 * Larger skins (256 × 256 and up) sample the mask at their own scale by coordinates, so
 * every layout pixel survives instead of the mask's rows wrapping across the image.
 */
export function applyLayoutMask(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  mask: Uint8ClampedArray,
  maskWidth: number,
  maskHeight: number,
): void {
  if (width > LARGEST_MASK_SIZE && height > LARGEST_MASK_SIZE) {
    for (let y = 0; y < height; y++) {
      const maskRow = Math.floor((y * maskHeight) / height) * maskWidth;
      for (let x = 0; x < width; x++) {
        const maskIndex = maskRow + Math.floor((x * maskWidth) / width);
        if (mask[maskIndex * 4 + 3] === 0) pixels[(y * width + x) * 4 + 3] = 0;
      }
    }
    return;
  }
  const maskPixels = maskWidth * maskHeight;
  const imagePixels = pixels.length / 4;
  for (let i = 0; i < imagePixels; i++) {
    if (i >= maskPixels || mask[i * 4 + 3] === 0) pixels[i * 4 + 3] = 0;
  }
}

/**
 * Returns a canvas of the image's size with every pixel outside the skin layout cleared.
 * `isSlim` picks the slim mask, `is64` the 64 × 64 one (else 128 × 128). Never throws.
 */
export function cleanUnusedPixels(
  image: CanvasImageSource,
  isSlim: boolean,
  is64: boolean,
): HTMLCanvasElement {
  try {
    const size = image ? numericSize(image) : null;
    if (!size) {
      console.warn("Invalid image object for cleanUnusedPixels");
      return emptyCanvasFor(image);
    }
    const mask = getSkinMask(isSlim, is64);
    const canvas = createCanvas(size.width, size.height);
    const context = canvas.getContext("2d");
    if (!context) {
      console.warn("Unable to get canvas context in cleanUnusedPixels");
      return canvas;
    }
    try {
      context.drawImage(image, 0, 0);
    } catch (error) {
      console.warn("Error drawing image to canvas in cleanUnusedPixels:", error);
      return canvas;
    }
    const maskSize = mask ? numericSize(mask) : null;
    if (!mask || !maskSize) {
      console.warn("Invalid mask for cleanUnusedPixels, returning original image canvas");
      return canvas;
    }
    if (typeof context.getImageData !== "function") {
      console.warn("getImageData not available in cleanUnusedPixels context");
      return canvas;
    }
    try {
      const maskCanvas = createCanvas(maskSize.width, maskSize.height);
      const maskContext = maskCanvas.getContext("2d");
      if (!maskContext) {
        console.warn("Unable to get mask canvas context");
        return canvas;
      }
      try {
        maskContext.drawImage(mask, 0, 0);
      } catch (error) {
        console.warn("Error drawing mask to canvas:", error);
        return canvas;
      }
      if (typeof maskContext.getImageData !== "function") {
        console.warn("getImageData not available in mask context");
        return canvas;
      }
      if (typeof context.putImageData !== "function") {
        console.warn("putImageData not available in context");
        return canvas;
      }
      const pixels = context.getImageData(0, 0, size.width, size.height);
      const maskPixels = maskContext.getImageData(0, 0, maskSize.width, maskSize.height);
      applyLayoutMask(pixels.data, size.width, size.height, maskPixels.data, maskSize.width, maskSize.height);
      context.putImageData(pixels, 0, 0);
    } catch (error) {
      console.error("Error in cleanUnusedPixels processing:", error);
    }
    return canvas;
  } catch (error) {
    console.error("Error in cleanUnusedPixels:", error);
    return emptyCanvasFor(image);
  }
}

/** Reads the probe pixel in the classic arm's fourth column; opaque means classic arms. */
function probeArmColumn(image: CanvasImageSource, width: number, height: number, is64: boolean): SkinType {
  const x = is64 ? 55 : 111;
  const y = is64 ? 22 : 44;
  if (x >= width || y >= height) return "Alex";
  try {
    const canvas = createCanvas(width, height);
    const context = canvas.getContext("2d");
    if (!context) {
      console.warn("Unable to get canvas context");
      return "Steve";
    }
    try {
      context.drawImage(image, 0, 0);
    } catch (error) {
      console.warn("Error drawing image to canvas:", error);
      return "Steve";
    }
    if (typeof context.getImageData !== "function") {
      console.warn("getImageData not available in this context");
      return "Steve";
    }
    try {
      return context.getImageData(x, y, 1, 1).data[3] > 0 ? "Steve" : "Alex";
    } catch (error) {
      console.warn("Error analyzing pixels:", error);
      return "Steve";
    }
  } catch (error) {
    console.warn("Canvas error in detectSkinType:", error);
    return "Steve";
  }
}

/**
 * "Steve" for classic arms, "Alex" for slim ones: from the description when it says so,
 * else from the pixels. "Unknown" only on an unexpected error.
 */
export async function detectSkinType(
  image: CanvasImageSource | SkinDescription,
  is64: boolean,
): Promise<SkinType> {
  try {
    const source = image as SkinDescription;
    if (source.model === "slim") return "Alex";
    if (typeof source.geometry === "string") {
      return source.geometry.includes("Slim") || source.geometry.includes("slim") ? "Alex" : "Steve";
    }
    if (source.buffer !== undefined && source.buffer !== null) return "Steve";
    const size = numericSize(source);
    if (!size) {
      console.warn("Invalid image object for canvas operations");
      return "Steve";
    }
    return probeArmColumn(image as CanvasImageSource, size.width, size.height, is64);
  } catch (error) {
    console.error("Error in detectSkinType:", error);
    return "Unknown";
  }
}
