// The 3D preview of a skin on the game's player model, over the skin viewer library (three.js,
// WebGL). The page sees only this small surface: load a skin with its arm model, resize,
// recolour, pose (skinPose.ts), and dispose.
//
// WebGL may be missing (a machine without GL drivers, a web view with WebGL turned off); the
// library then fails in its constructor and `createSkinPreview` throws `PreviewUnavailableError`,
// which the page turns into a message in place of the model. Software GL (llvmpipe under Xvfb)
// renders like a GPU, only slower.
import { SkinViewer } from "skinview3d";
import { DoubleSide, type Material, type Mesh } from "three";
import type { SkinModel } from "../../model/types";
import { BODY_ZOOM, PART_NAMES, type PosableModel } from "./skinPose";

export interface SkinPreview {
  readonly model: PosableModel;
  /** Shows the skin image at `url` with classic ("default") or slim arms. */
  load(url: string, model: SkinModel): Promise<void>;
  setSize(width: number, height: number): void;
  /** A CSS colour text such as "#24326A". */
  setBackground(color: string): void;
  dispose(): void;
}

export interface PreviewOptions {
  width: number;
  height: number;
  background: string;
}

export class PreviewUnavailableError extends Error {
  constructor(readonly reason: unknown) {
    super(`the 3D preview cannot start: ${String(reason)}`);
  }
}

/** Radians per second: slow enough to read the skin while it turns. */
const TURN_SPEED = 0.6;
/** Pixels with an alpha below this are not drawn, so holes in the base layer stay holes. */
const ALPHA_TEST = 0.00001;

/** The base layer, like the overlay, may have see-through pixels and is seen from inside too. */
function prepareInnerLayers(viewer: SkinViewer): void {
  const materials = new Set<Material>();
  for (const name of PART_NAMES) {
    const material = (viewer.playerObject.skin[name].innerLayer as Mesh).material;
    for (const one of Array.isArray(material) ? material : [material]) materials.add(one);
  }
  for (const material of materials) {
    material.transparent = true;
    material.alphaTest = ALPHA_TEST;
    material.side = DoubleSide;
    material.needsUpdate = true;
  }
}

function posable(viewer: SkinViewer): PosableModel {
  const skin = viewer.playerObject.skin;
  return {
    parts: {
      head: skin.head,
      body: skin.body,
      leftArm: skin.leftArm,
      rightArm: skin.rightArm,
      leftLeg: skin.leftLeg,
      rightLeg: skin.rightLeg,
    },
    get zoom() {
      return viewer.zoom;
    },
    set zoom(value: number) {
      viewer.zoom = value;
    },
    resetCameraPose: () => viewer.resetCameraPose(),
  };
}

function decode(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // Drawn into the viewer's texture canvas, which must stay readable.
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`skin image failed to load: ${url}`));
    image.src = url;
  });
}

/** Starts the viewer on `canvas`, facing the model and turning slowly; mouse drags orbit it. */
export function createSkinPreview(canvas: HTMLCanvasElement, options: PreviewOptions): SkinPreview {
  let viewer: SkinViewer;
  try {
    viewer = new SkinViewer({
      canvas,
      width: options.width,
      height: options.height,
      background: options.background,
      zoom: BODY_ZOOM,
    });
  } catch (err) {
    throw new PreviewUnavailableError(err);
  }
  viewer.autoRotate = true;
  viewer.autoRotateSpeed = TURN_SPEED;
  prepareInnerLayers(viewer);
  // Images decode in any order: only the skin asked for last is put on the model.
  let latest = 0;
  return {
    model: posable(viewer),
    async load(url, model) {
      const ticket = ++latest;
      const image = await decode(url);
      if (ticket === latest && !viewer.disposed) viewer.loadSkin(image, { model });
    },
    setSize: (width, height) => viewer.setSize(width, height),
    setBackground(color) {
      viewer.background = color;
    },
    dispose: () => viewer.dispose(),
  };
}
