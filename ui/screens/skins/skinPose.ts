// The preview's view toggles: T-pose, exploded parts, body layer and armor layer. The rules
// work on any player model that offers the six parts with their two layers, a zoom and a
// camera reset (the 3D viewer's model fits as it is), so they are tested without WebGL.
//
// Exploded pulls the head up, the arms and legs sideways and the legs down, apart from the
// body. It is only offered while the body layer is shown: the gaps would show nothing but
// floating sleeves otherwise. The T-pose and the body layer wait while the parts are apart,
// so the offsets are always taken back from the pose they were applied to.

export const PART_NAMES = ["head", "body", "leftArm", "rightArm", "leftLeg", "rightLeg"] as const;
export type PartName = (typeof PART_NAMES)[number];

export interface PosablePart {
  readonly position: { x: number; y: number };
  readonly rotation: { z: number };
  /** The base skin. */
  readonly innerLayer: { visible: boolean };
  /** The overlay: hat, jacket, sleeves, trousers. */
  readonly outerLayer: { visible: boolean };
}

export interface PosableModel {
  readonly parts: Readonly<Record<PartName, PosablePart>>;
  zoom: number;
  resetCameraPose(): void;
}

export interface ViewToggles {
  tPose: boolean;
  exploded: boolean;
  bodyLayer: boolean;
  armorLayer: boolean;
}

export type ViewToggle = keyof ViewToggles;

export const DEFAULT_VIEW_TOGGLES: Readonly<ViewToggles> = Object.freeze({
  tPose: false,
  exploded: false,
  bodyLayer: true,
  armorLayer: true,
});

const EXPLODED_OFFSETS: ReadonlyArray<[PartName, number, number]> = [
  ["head", 0, 3],
  ["leftArm", 3, 0],
  ["leftLeg", 3, -2],
  ["rightArm", -3, 0],
  ["rightLeg", -3, -2],
];

export const EXPLODED_ZOOM = 0.7;
export const BODY_ZOOM = 0.9;
const HIDDEN_BODY_ZOOM = 0.7;

/** Which toggles cannot be pressed now. */
export function disabledToggles(toggles: ViewToggles): Record<ViewToggle, boolean> {
  return {
    tPose: toggles.exploded,
    exploded: !toggles.bodyLayer,
    bodyLayer: toggles.exploded,
    armorLayer: false,
  };
}

/** Moves the parts apart (`direction` 1) or back together (-1). */
function shiftParts(model: PosableModel, direction: 1 | -1): void {
  for (const [name, dx, dy] of EXPLODED_OFFSETS) {
    const { position } = model.parts[name];
    position.x += direction * dx;
    position.y += direction * dy;
  }
}

function setLayer(model: PosableModel, layer: "innerLayer" | "outerLayer", visible: boolean): void {
  for (const name of PART_NAMES) model.parts[name][layer].visible = visible;
}

/**
 * Flips `toggle` and poses `model` to match; answers the new toggles. A toggle that is
 * disabled (see `disabledToggles`) changes nothing. Without a model (no 3D preview) only the
 * toggles change.
 */
export function switchToggle(model: PosableModel | null, toggles: ViewToggles, toggle: ViewToggle): ViewToggles {
  if (disabledToggles(toggles)[toggle]) return toggles;
  const next = { ...toggles, [toggle]: !toggles[toggle] };
  if (model) applyToggle(model, toggles, next, toggle);
  return next;
}

function applyToggle(model: PosableModel, before: ViewToggles, next: ViewToggles, toggle: ViewToggle): void {
  switch (toggle) {
    case "exploded":
      shiftParts(model, next.exploded ? 1 : -1);
      model.zoom = next.exploded ? EXPLODED_ZOOM : BODY_ZOOM;
      return;
    case "tPose":
      setTPose(model, next.tPose, before.exploded);
      return;
    case "bodyLayer":
      setLayer(model, "innerLayer", next.bodyLayer);
      model.zoom = next.bodyLayer ? BODY_ZOOM : HIDDEN_BODY_ZOOM;
      return;
    case "armorLayer":
      setLayer(model, "outerLayer", next.armorLayer);
      return;
  }
}

/**
 * Raises the arms sideways (on) or lowers them (off) and faces the model again. With the parts
 * apart, the offsets are taken back first and applied again after, so the arms turn about
 * their own shoulders and the parts stay apart.
 */
export function setTPose(model: PosableModel, on: boolean, exploded: boolean): void {
  if (exploded) shiftParts(model, -1);
  model.parts.leftArm.rotation.z = on ? Math.PI / 2 : 0;
  model.parts.rightArm.rotation.z = on ? -Math.PI / 2 : 0;
  model.resetCameraPose();
  if (exploded) {
    shiftParts(model, 1);
    model.zoom = EXPLODED_ZOOM;
  }
}
