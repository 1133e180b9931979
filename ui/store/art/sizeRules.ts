// The pixel sizes each art slot accepts, and the text a refusal shows.
import type { ArtSlot } from "./artTypes";

export interface SizeRule {
  accepts(width: number, height: number): boolean;
  correctSize: string;
}

const exactly = (w: number, h: number) => (width: number, height: number) => width === w && height === h;
const icon = (width: number, height: number) => width === height && (width === 256 || width === 64);

export const PANORAMA_HEIGHT = 450;
export const PANORAMA_MIN_WIDTH = 1000;
/** The refusal names "[1000-4000]", so that is the range accepted. */
export const PANORAMA_MAX_WIDTH = 4000;

export const SIZE_RULES: Readonly<Record<ArtSlot, SizeRule>> = {
  worldIcon: { accepts: exactly(800, 450), correctSize: "800 x 450px" },
  packIcon: { accepts: icon, correctSize: "256 x 256px" },
  resourcePackIcon: { accepts: icon, correctSize: "64 x 64 or 256 x 256px" },
  behaviorPackIcon: { accepts: icon, correctSize: "64 x 64 or 256 x 256px" },
  textureIcon: { accepts: icon, correctSize: "64 x 64 or 256 x 256px" },
  panorama: {
    accepts: (width, height) =>
      height === PANORAMA_HEIGHT && width >= PANORAMA_MIN_WIDTH && width <= PANORAMA_MAX_WIDTH,
    correctSize: "[1000-4000] x 450px",
  },
  keyArt: { accepts: exactly(1920, 1080), correctSize: "1920 x 1080px" },
  partnerArt: { accepts: exactly(1920, 1080), correctSize: "1920 x 1080px" },
};

export const MARKETING_RULE: SizeRule = { accepts: exactly(1920, 1080), correctSize: "1920 x 1080px" };

/** The natural size of a decoded image. */
export function imageSize(image: { naturalWidth?: number; naturalHeight?: number; width: number; height: number }) {
  return { width: image.naturalWidth || image.width, height: image.naturalHeight || image.height };
}
