// Pixel sources of the built-in skin images: the four layout masks and the two default
// skins. The generator script writes them to assets/images/; the tests regenerate them and
// compare with what is committed, so the assets cannot drift from the layout table.
import { PNG } from "pngjs";
import {
  boxFaces,
  layoutCoverage,
  skinLayoutBoxes,
  skinMaskFileName,
  type BoxFace,
  type SkinBox,
} from "../packaging/skinLayout";

export interface RgbaImage {
  readonly width: number;
  readonly height: number;
  /** Row-major RGBA, 4 bytes per pixel. */
  readonly data: Uint8Array;
}

/** A mask: opaque white where the model uses the pixel, fully transparent elsewhere. */
export function renderSkinMask(isSlim: boolean, is64: boolean): RgbaImage {
  const size = is64 ? 64 : 128;
  const coverage = layoutCoverage(isSlim, size);
  const data = new Uint8Array(size * size * 4);
  coverage.forEach((used, i) => {
    if (used) data.fill(255, i * 4, i * 4 + 4);
  });
  return { width: size, height: size, data };
}

type Rgb = readonly [number, number, number];

/** The colours of one default character. Both characters are our own design. */
interface Outfit {
  readonly isSlim: boolean;
  readonly skin: Rgb;
  readonly hair: Rgb;
  readonly eyes: Rgb;
  readonly mouth: Rgb;
  readonly top: Rgb;
  readonly trim: Rgb;
  readonly trousers: Rgb;
  readonly shoes: Rgb;
  /** Rows of the head's side and back faces covered by hair (the rest shows skin). */
  readonly hairLength: number;
  /** Whether the top has a zip down the front (otherwise a stripe across the chest). */
  readonly zip: boolean;
}

const STEVE_OUTFIT: Outfit = {
  isSlim: false,
  skin: [198, 140, 105],
  hair: [38, 30, 28],
  eyes: [52, 112, 64],
  mouth: [150, 88, 70],
  top: [214, 160, 40],
  trim: [122, 82, 24],
  trousers: [72, 82, 50],
  shoes: [52, 42, 36],
  hairLength: 3,
  zip: true,
};

const ALEX_OUTFIT: Outfit = {
  isSlim: true,
  skin: [236, 192, 162],
  hair: [112, 60, 142],
  eyes: [72, 60, 134],
  mouth: [190, 104, 104],
  top: [206, 82, 76],
  trim: [246, 232, 212],
  trousers: [40, 52, 92],
  shoes: [232, 232, 236],
  hairLength: 6,
  zip: false,
};

// Light from above: tops brighter, undersides darker, so the flat colours read as volume.
const FACE_SHADE: Record<BoxFace["face"], number> = {
  top: 1.12,
  bottom: 0.78,
  front: 1,
  back: 0.9,
  right: 0.95,
  left: 0.95,
};

/** A small deterministic variation per pixel, so large areas look like cloth, not plastic. */
function grain(x: number, y: number): number {
  const h = Math.imul(x * 374761393 + y * 668265263, 1274126177) >>> 0;
  return ((h >>> 24) % 9) - 4;
}

function shade(colour: Rgb, factor: number, x: number, y: number): Rgb {
  const g = grain(x, y);
  const channel = (c: number) => Math.max(0, Math.min(255, Math.round(c * factor + g)));
  return [channel(colour[0]), channel(colour[1]), channel(colour[2])];
}

/** Colour of a face pixel at (col, row) inside the face, or null to leave it transparent. */
type FacePainter = (face: BoxFace, col: number, row: number) => Rgb | null;

function headPainter(o: Outfit): FacePainter {
  return (face, col, row) => {
    switch (face.face) {
      case "top":
        return o.hair;
      case "bottom":
        return o.skin;
      case "back":
        return row < Math.max(o.hairLength, 5) + 1 ? o.hair : o.skin;
      case "right":
      case "left":
        return row < o.hairLength ? o.hair : o.skin;
      case "front": {
        // Fringe, then brows, eyes and mouth on an 8 × 8 face.
        if (row === 0) return o.hair;
        if (row === 1 && (col === 0 || col === 7 || (!o.zip && col < 4))) return o.hair;
        if (row === 3 && (col === 1 || col === 2 || col === 5 || col === 6)) return o.hair;
        if (row === 4 && (col === 1 || col === 6)) return [250, 250, 250];
        if (row === 4 && (col === 2 || col === 5)) return o.eyes;
        if (row === 6 && (col === 3 || col === 4)) return o.mouth;
        if (o.hairLength > 4 && (col === 0 || col === 7) && row < o.hairLength) return o.hair;
        return o.skin;
      }
    }
  };
}

function bodyPainter(o: Outfit): FacePainter {
  return (face, col, row) => {
    if (face.face === "top" || face.face === "bottom") return o.top;
    if (row === 11) return o.trim;
    if (face.face === "front") {
      if (o.zip && col === 4) return o.trim;
      if (!o.zip && (row === 4 || row === 5)) return o.trim;
    }
    return o.top;
  };
}

function armPainter(o: Outfit): FacePainter {
  return (face, _col, row) => {
    if (face.face === "top") return o.top;
    if (face.face === "bottom") return o.skin;
    if (row < 7) return o.top;
    if (row === 7) return o.trim;
    return o.skin;
  };
}

function legPainter(o: Outfit): FacePainter {
  return (face, _col, row) => {
    if (face.face === "top") return o.trousers;
    if (face.face === "bottom") return o.shoes;
    return row < 9 ? o.trousers : o.shoes;
  };
}

function painterFor(box: SkinBox, o: Outfit): FacePainter | null {
  switch (box.part) {
    case "head":
      return headPainter(o);
    case "body":
      return bodyPainter(o);
    case "rightArm":
    case "leftArm":
      return armPainter(o);
    case "rightLeg":
    case "leftLeg":
      return legPainter(o);
    default:
      // Overlay layers stay empty: the default characters wear no second layer.
      return null;
  }
}

function renderOutfit(o: Outfit): RgbaImage {
  const size = 64;
  const data = new Uint8Array(size * size * 4);
  for (const box of skinLayoutBoxes(o.isSlim)) {
    const paint = painterFor(box, o);
    if (!paint) continue;
    for (const face of boxFaces(box)) {
      for (let row = 0; row < face.height; row++) {
        for (let col = 0; col < face.width; col++) {
          const colour = paint(face, col, row);
          if (!colour) continue;
          const x = face.x + col;
          const y = face.y + row;
          const [r, g, b] = shade(colour, FACE_SHADE[face.face], x, y);
          data.set([r, g, b, 255], (y * size + x) * 4);
        }
      }
    }
  }
  return { width: size, height: size, data };
}

/** The classic-armed default character, 64 × 64. */
export function renderSteveSkin(): RgbaImage {
  return renderOutfit(STEVE_OUTFIT);
}

/** The slim-armed default character, 64 × 64. */
export function renderAlexSkin(): RgbaImage {
  return renderOutfit(ALEX_OUTFIT);
}

export function encodePng(image: RgbaImage): Buffer {
  const png = new PNG({ width: image.width, height: image.height });
  png.data = Buffer.from(image.data);
  return PNG.sync.write(png, { colorType: 6 });
}

/** Every built-in skin image by its asset file name. */
export function renderSkinAssets(): ReadonlyMap<string, RgbaImage> {
  const assets = new Map<string, RgbaImage>();
  for (const isSlim of [false, true]) {
    for (const is64 of [true, false]) {
      assets.set(skinMaskFileName(isSlim, is64), renderSkinMask(isSlim, is64));
    }
  }
  assets.set("steve_skin.png", renderSteveSkin());
  assets.set("alex_skin.png", renderAlexSkin());
  return assets;
}
