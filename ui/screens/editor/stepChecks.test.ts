import { describe, expect, it } from "vitest";
import { ImportType, PackType } from "../../model/enums";
import { bareProject } from "../../model/projectTestKit";
import { DEFAULT_TEXTURE_PACK, DEFAULT_WORLD_PACK, fromTemplate } from "../../model/templates";
import type { ArtEntry, PackRecord, Project, WorldContainer } from "../../model/types";
import { getValidationPlan, runValidationPlan } from "../../packaging/validation";
import { stepPasses } from "./stepChecks";

const icon: ArtEntry = { url_blob_path: "blob:icon", path: "", virtual_path: "" };
const named = { packTextLanguage: "en_US.lang", packName: "Sky", packDescription: "Up high", translations: [] };

function map(): WorldContainer {
  const container = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
  container.world = { ...container.world!, texts: [named], importType: ImportType.FOLDER };
  container.behaviorPack = undefined;
  container.resourcePack = undefined;
  return container;
}
function texture(): PackRecord {
  const pack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
  pack.texts = [named];
  pack.manifest.header.version = [1, 0, 0];
  return pack;
}
const withIcon = (project: Project): Project => ({ ...project, arts: { ...project.arts, textureIcon: icon } });

// Each step shows what packaging will say of its content: a step drawn as passed is never the
// one a run refuses.
describe("step checks agree with the packaging checks", () => {
  it.each([
    ["a complete dynamic world", bareProject(PackType.DYNAMIC_WORLD, { dynamicWorldPack: map() }), "project.dynamicWorld", true],
    ["a dynamic world without its world", bareProject(PackType.DYNAMIC_WORLD, { dynamicWorldPack: null }), "project.dynamicWorld", false],
    [
      "a mash-up's world step with a dynamic world",
      bareProject(PackType.MASHUP, { dynamicWorldPack: map() }),
      "project.world",
      true,
    ],
    ["a world", bareProject(PackType.WORLD, { worldPack: map() }), "project.world", true],
    ["a texture pack without its icon", bareProject(PackType.TEXTURE_PACK, { texturePack: texture() }), "project.texturePack", false],
    ["a texture pack with its icon", withIcon(bareProject(PackType.TEXTURE_PACK, { texturePack: texture() })), "project.texturePack", true],
    ["the package step", bareProject(PackType.WORLD, { worldPack: map() }), "project.package", false],
  ] as const)("%s", (_name, project, step, passes) => {
    expect(stepPasses(step, project)).toBe(passes);
  });

  it("a run's pack checks pass exactly when the type's pack steps do", () => {
    const projects = [
      bareProject(PackType.DYNAMIC_WORLD, { dynamicWorldPack: map() }),
      bareProject(PackType.WORLD_TEXTURE, { worldPack: map(), texturePack: texture() }),
      withIcon(bareProject(PackType.DYNAMIC_WORLD_TEXTURE, { dynamicWorldPack: map(), texturePack: texture() })),
    ];
    const packSteps: Record<string, string[]> = {
      [PackType.DYNAMIC_WORLD]: ["project.dynamicWorld"],
      [PackType.WORLD_TEXTURE]: ["project.world", "project.texturePack"],
      [PackType.DYNAMIC_WORLD_TEXTURE]: ["project.dynamicWorld", "project.texturePack"],
    };
    for (const project of projects) {
      const stepsPass = packSteps[project.packType].every((step) => stepPasses(step, project));
      expect(runValidationPlan(project, getValidationPlan(project.packType)).success, project.packType).toBe(stepsPass);
    }
  });
});
