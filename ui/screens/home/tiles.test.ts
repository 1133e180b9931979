import { describe, expect, it } from "vitest";
import { PackType } from "../../model/enums";
import { tileState, type TileProject } from "./tiles";

const P = PackType;
const ALL = [P.SKIN, P.WORLD, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP, P.ADD_ON];
const present = {} as never;

function project(packType: PackType, parts: Partial<Record<"world" | "dynamic" | "texture" | "skin", boolean>> = {}): TileProject {
  return {
    packType,
    worldPack: parts.world ? present : null,
    dynamicWorldPack: parts.dynamic ? present : null,
    texturePack: parts.texture ? present : null,
    skinPack: parts.skin ? present : null,
  };
}

/** The tiles in each state, for a project. */
function summary(p: TileProject | null) {
  const pick = (key: "active" | "enabled") => ALL.filter((tile) => tileState(tile, p)[key]);
  return { active: pick("active"), enabled: pick("enabled") };
}

describe("pack-type tiles", () => {
  it.each([
    ["no project", null, [], ALL],
    ["skin", project(P.SKIN, { skin: true }), [P.SKIN], [P.SKIN, P.WORLD, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["world", project(P.WORLD, { world: true }), [P.WORLD], [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["dynamic world", project(P.DYNAMIC_WORLD), [P.DYNAMIC_WORLD], [P.SKIN, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["texture", project(P.TEXTURE_PACK), [P.TEXTURE_PACK], [P.SKIN, P.WORLD, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["world + skin", project(P.WORLD_SKIN), [P.SKIN, P.WORLD], [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["dynamic world + skin", project(P.DYNAMIC_WORLD_SKIN), [P.SKIN, P.DYNAMIC_WORLD], [P.SKIN, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["texture + skin", project(P.TEXTURE_SKIN), [P.SKIN, P.TEXTURE_PACK], [P.SKIN, P.WORLD, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["world + texture", project(P.WORLD_TEXTURE), [P.WORLD, P.TEXTURE_PACK], [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["dynamic world + texture", project(P.DYNAMIC_WORLD_TEXTURE), [P.DYNAMIC_WORLD, P.TEXTURE_PACK], [P.SKIN, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP]],
    [
      "mash-up with a world",
      project(P.MASHUP, { world: true, texture: true, skin: true }),
      [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP],
      [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP],
    ],
    [
      "mash-up with a dynamic world",
      project(P.MASHUP, { dynamic: true, texture: true, skin: true }),
      [P.SKIN, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP],
      [P.SKIN, P.DYNAMIC_WORLD, P.TEXTURE_PACK, P.MASHUP],
    ],
    ["mash-up that lost its skins", project(P.MASHUP, { world: true, texture: true }), [P.WORLD, P.TEXTURE_PACK, P.MASHUP], [P.SKIN, P.WORLD, P.TEXTURE_PACK, P.MASHUP]],
    ["add-on", project(P.ADD_ON), [P.ADD_ON], [P.ADD_ON]],
    ["none", project(P.NONE), [], []],
  ] as const)("%s", (_name, p, active, enabled) => {
    expect(summary(p)).toEqual({ active: [...active], enabled: [...enabled] });
  });

  it("marks only the components of a combined type as part of the combination", () => {
    const p = project(P.WORLD_SKIN);
    expect(ALL.filter((tile) => tileState(tile, p).partOfCombination)).toEqual([P.SKIN, P.WORLD]);
    // A single type is active without being a combination.
    expect(tileState(P.WORLD, project(P.WORLD)).partOfCombination).toBe(false);
  });
});
