import { describe, expect, it, vi } from "vitest";
import { distinctSkinName } from "../../packaging/skinNames";
import { packNameProblem, packVersionProblem, parsePackVersion, skinNameProblem } from "./skinFormRules";
import { skinNameFromFileName } from "./skinListEdits";
import {
  DEFAULT_VIEW_TOGGLES,
  disabledToggles,
  PART_NAMES,
  setTPose,
  switchToggle,
  type PartName,
  type PosableModel,
  type ViewToggles,
} from "./skinPose";

describe("form checks", () => {
  it.each([
    ["Knight", null],
    ["Knight 2", null],
    ["Sir Knight  ", null],
    ["", "pack.errors.nameRequired"],
    ["Knight-2", "pack.errors.skinNameInvalid"],
    ["Sir  Knight", "pack.errors.skinNameInvalid"],
    [" Knight", "pack.errors.skinNameInvalid"],
    ["Chevalier é", "pack.errors.skinNameInvalid"],
  ])("skin name %j: %s", (name, problem) => {
    expect(skinNameProblem(name)).toBe(problem);
  });

  it("a valid name another skin's texture has is flagged", () => {
    expect(skinNameProblem("Knight", true)).toBe("pack.errors.skinNameTaken");
  });

  it.each([
    ["ab", "pack.errors.packNameInvalid"],
    ["abc", null],
    ["x".repeat(30), null],
    ["x".repeat(31), "pack.errors.packNameInvalid"],
  ])("pack name %j: %s", (name, problem) => {
    expect(packNameProblem(name)).toBe(problem);
  });

  it.each([
    ["", "pack.errors.versionRequired"],
    ["  ", "pack.errors.versionRequired"],
    ["1.0", "pack.errors.versionInvalid"],
    ["1.0.0.1", "pack.errors.versionInvalid"],
    ["1,0,0", "pack.errors.versionInvalid"],
    ["10.20.3", null],
  ])("pack version %j: %s", (text, problem) => {
    expect(packVersionProblem(text)).toBe(problem);
  });

  it.each([
    ["1.2.3", [1, 2, 3]],
    ["v1,2.03", [1, 2, 3]],
    ["1.2.", [1, 2]],
    ["", []],
  ])("version text %j is stored as %j", (text, version) => {
    expect(parsePackVersion(text)).toEqual(version);
  });
});

describe("skin names", () => {
  it.each([
    ["custom_Blue_Knight.png", "Blue Knight"],
    ["customSlim_Ann.PNG", "Ann"],
    ["Red_Mage.png", "Red Mage"],
  ])("%j is named %j", (file, name) => {
    expect(skinNameFromFileName(file)).toBe(name);
  });

  it("a taken name is numbered on from its own number", () => {
    const taken = new Set(["Knight", "Knight 2", "Mage 7"]);
    const isTaken = (name: string) => taken.has(name);
    expect(distinctSkinName("Knight", isTaken)).toBe("Knight 3");
    expect(distinctSkinName("Mage 7", isTaken)).toBe("Mage 8");
    expect(distinctSkinName("Rogue", isTaken)).toBe("Rogue");
  });
});

/** A player model whose parts start at the origin, recording camera resets. */
function fakeModel(): PosableModel & { resets: number } {
  const part = () => ({ position: { x: 0, y: 0 }, rotation: { z: 0 }, innerLayer: { visible: true }, outerLayer: { visible: true } });
  const parts = Object.fromEntries(PART_NAMES.map((name) => [name, part()])) as Record<PartName, ReturnType<typeof part>>;
  const model = { parts, zoom: 0.9, resets: 0, resetCameraPose: vi.fn(() => void (model.resets += 1)) };
  return model;
}

const positions = (model: PosableModel) =>
  Object.fromEntries(PART_NAMES.map((name) => [name, [model.parts[name].position.x, model.parts[name].position.y]]));

const EXPLODED = {
  head: [0, 3],
  body: [0, 0],
  leftArm: [3, 0],
  rightArm: [-3, 0],
  leftLeg: [3, -2],
  rightLeg: [-3, -2],
};

describe("view toggles", () => {
  it("exploded moves the parts apart and back, and zooms out while apart", () => {
    const model = fakeModel();
    const apart = switchToggle(model, DEFAULT_VIEW_TOGGLES, "exploded");
    expect(positions(model)).toEqual(EXPLODED);
    expect(model.zoom).toBe(0.7);
    switchToggle(model, apart, "exploded");
    expect(Object.values(positions(model)).flat().every((value) => value === 0)).toBe(true);
  });

  it("the T-pose raises the arms and faces the model; exploded, the parts stay apart", () => {
    const model = fakeModel();
    const posed = switchToggle(model, DEFAULT_VIEW_TOGGLES, "tPose");
    expect([model.parts.leftArm.rotation.z, model.parts.rightArm.rotation.z]).toEqual([Math.PI / 2, -Math.PI / 2]);
    expect(model.resets).toBe(1);

    const apart = switchToggle(model, posed, "exploded");
    // The button waits while the parts are apart; the pose itself keeps them apart.
    expect(switchToggle(model, apart, "tPose")).toBe(apart);
    setTPose(model, false, true);
    expect([model.parts.leftArm.rotation.z, model.parts.rightArm.rotation.z]).toEqual([0, 0]);
    expect(positions(model)).toEqual(EXPLODED);
    expect(model.zoom).toBe(0.7);
  });

  it("the layers show and hide on all six parts; the body layer sets the zoom", () => {
    const model = fakeModel();
    const noBody = switchToggle(model, DEFAULT_VIEW_TOGGLES, "bodyLayer");
    expect(PART_NAMES.every((name) => !model.parts[name].innerLayer.visible)).toBe(true);
    expect(model.zoom).toBe(0.7);
    const noArmor = switchToggle(model, noBody, "armorLayer");
    expect(PART_NAMES.every((name) => !model.parts[name].outerLayer.visible)).toBe(true);
    switchToggle(model, noArmor, "bodyLayer");
    expect(model.zoom).toBe(0.9);
  });

  it.each<[string, Partial<ViewToggles>, Record<string, boolean>]>([
    ["by default", {}, { tPose: false, exploded: false, bodyLayer: false, armorLayer: false }],
    ["while exploded", { exploded: true }, { tPose: true, exploded: false, bodyLayer: true, armorLayer: false }],
    ["without the body layer", { bodyLayer: false }, { tPose: false, exploded: true, bodyLayer: false, armorLayer: false }],
  ])("disabled %s", (_case, toggles, disabled) => {
    expect(disabledToggles({ ...DEFAULT_VIEW_TOGGLES, ...toggles })).toEqual(disabled);
  });
});
