import { describe, expect, it } from "vitest";
import { ImportType, PackType } from "../../model/enums";
import { bareProject } from "../../model/projectTestKit";
import { DEFAULT_ADDON_PACK, DEFAULT_WORLD_PACK, fromTemplate } from "../../model/templates";
import type { AddonContainer, PackRecord, WorldContainer } from "../../model/types";
import { applyDefaultValues, latestVersionOf } from "./defaultValues";

const LATEST = [1, 21, 50];

/** An imported world with the given base game version and packs with the given minimum engine version. */
function importedWorld(baseGame: number[], minEngine?: number[]): WorldContainer {
  const container = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
  container.world!.manifest.header = { ...container.world!.manifest.header, uuid: "w-1", base_game_version: baseGame };
  if (minEngine) {
    const { behaviorPack, resourcePack } = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    behaviorPack!.manifest.header.min_engine_version = minEngine;
    resourcePack!.manifest.header.min_engine_version = [...minEngine];
    Object.assign(container, { behaviorPack, resourcePack });
  }
  return container;
}

const worldProject = (worldPack: WorldContainer | null, dynamicWorldPack: WorldContainer | null = null) =>
  bareProject(PackType.WORLD, { worldPack, dynamicWorldPack });

describe("applyDefaultValues", () => {
  it("raises only versions 1.x.0 with x below 17, in the world and both packs", () => {
    const cases: Array<[number[], number[]]> = [
      [[1, 16, 0], LATEST],
      [[1, 2, 0], LATEST],
      [[1, 17, 0], [1, 17, 0]],
      [[1, 16, 1], [1, 16, 1]],
      [[2, 1, 0], [2, 1, 0]],
      [[1, 16], [1, 16]],
      [[], []],
    ];
    for (const [stored, expected] of cases) {
      const result = applyDefaultValues(worldProject(importedWorld(stored, stored)), LATEST);
      expect(result.world?.manifest.header.base_game_version, `base ${stored}`).toEqual(expected);
      expect(result.behaviorPack?.manifest.header.min_engine_version, `bp ${stored}`).toEqual(expected);
      expect(result.resourcePack?.manifest.header.min_engine_version, `rp ${stored}`).toEqual(expected);
    }
  });

  it("leaves the project untouched and keeps records that need nothing", () => {
    const container = importedWorld([1, 16, 0], [1, 19, 0]);
    const frozen = structuredClone(container);
    const project = worldProject(container);
    const result = applyDefaultValues(project, LATEST);
    expect(project.worldPack).toEqual(frozen);
    expect(result).not.toBe(container);
    expect(result.behaviorPack).toBe(container.behaviorPack);
    expect(result.world?.texts).toBe(container.world?.texts);
    // The upgraded list is the container's own, not the caller's array.
    expect(result.world?.manifest.header.base_game_version).not.toBe(LATEST);
  });

  it("upgrades the dynamic world when there is no world; absent packs stay absent", () => {
    const result = applyDefaultValues(worldProject(null, importedWorld([1, 16, 0])), LATEST);
    expect(result.world?.manifest.header.base_game_version).toEqual(LATEST);
    expect(Object.keys(result).sort()).toEqual(["world"]);
  });

  it("gives a default world, made for the latest version, to a container without one", () => {
    for (const project of [worldProject(null), worldProject({}), bareProject(PackType.ADD_ON)]) {
      const result = applyDefaultValues(project, LATEST);
      expect(Object.keys(result)).toEqual(["world"]);
      const world = result.world as PackRecord;
      expect(world).toMatchObject({ defaultLangIndex: 0, file: null, importType: ImportType.UNKNOWN, filePath: "" });
      expect(world.texts).toEqual(DEFAULT_WORLD_PACK.world!.texts);
      expect(world.texts).not.toBe(DEFAULT_WORLD_PACK.world!.texts);
      expect(world.manifest).toEqual({
        format_version: 2,
        header: {
          name: "pack.name",
          description: "pack.description",
          version: [1, 0, 0],
          uuid: "",
          lock_template_options: true,
          base_game_version: LATEST,
        },
        modules: [{ type: "world_template", uuid: "", version: [1, 0, 0] }],
        metadata: {},
      });
    }
  });

  it("does nothing before the version list is known", () => {
    const project = worldProject(importedWorld([1, 16, 0]));
    expect(applyDefaultValues(project, null)).toEqual({});
    expect(applyDefaultValues(project, latestVersionOf([]))).toEqual({});
    expect(project.worldPack?.world?.manifest.header.base_game_version).toEqual([1, 16, 0]);
  });

  it("takes the latest version from the first listed entry", () => {
    expect(latestVersionOf([{ value: "1.21.50" }, { value: "1.21.40" }])).toEqual([1, 21, 50]);
    expect(latestVersionOf(undefined)).toBeNull();
  });
});
