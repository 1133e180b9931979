import { describe, expect, it, vi } from "vitest";
import { CreationType, PackType, type ImportTarget } from "../model/enums";
import { DEFAULT_ADDON_PACK, emptyArts, fromTemplate } from "../model/templates";
import type { AddonContainer, PackAnalysis, Project } from "../model/types";
import { useAppStore } from "./appStore";
import { bareProject, uploaded } from "./art/testFixtures";
import {
  DATA,
  eachTestWithSessionStore,
  importAnalysis,
  templateSkins,
  templateTexture,
  templateWorld,
} from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const host = eachTestWithSessionStore();
const state = () => useAppStore.getState();
const project = () => state().project!;
const out = (uuid = project().uuid) => `${DATA}/Projects/${uuid}/out`;

describe("merging an import", () => {
  const FLAGS: Record<string, [Partial<PackAnalysis>, Partial<Project>]> = {
    skin: [{ isSkinPack: true }, { skinPack: templateSkins() }],
    world: [{ isWorldPack: true }, { worldPack: templateWorld() }],
    dynamic_world: [{ isDynamicWorldPack: true }, { dynamicWorldPack: templateWorld() }],
    texture_skin: [{ isSkinPack: true, isTexturePack: true }, { skinPack: templateSkins(), texturePack: templateTexture() }],
    world_skin: [{ isSkinPack: true, isWorldPack: true }, { skinPack: templateSkins(), worldPack: templateWorld() }],
    texture: [{ isTexturePack: true }, { texturePack: templateTexture() }],
  };
  const CURRENT: Record<string, Partial<Project>> = {
    world: { worldPack: templateWorld() },
    texture: { texturePack: templateTexture() },
    world_texture: { worldPack: templateWorld(), texturePack: templateTexture() },
    skin: { skinPack: templateSkins() },
    mashup: { skinPack: templateSkins(), worldPack: templateWorld(), texturePack: templateTexture() },
  };

  function imported(type: string, change: Partial<Project> = {}): Project {
    const [flags, packs] = FLAGS[type];
    return bareProject(PackType.NONE, { uuid: "imported", packAnalysis: importAnalysis(flags), ...structuredClone(packs), ...change });
  }

  it.each([
    ["dynamic_world", "texture", "dynamic_world_texture", ["dynamicWorldPack", "texturePack"]],
    ["texture_skin", "world", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["skin", "world_texture", "world_texture", ["worldPack", "texturePack", "skinPack"]],
    ["world", "skin", "world_skin", ["worldPack", "skinPack"]],
    ["world_skin", "texture", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["texture", "world", "world_texture", ["worldPack", "texturePack"]],
    ["texture", "mashup", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["world", "world", "world", ["worldPack"]],
  ])("imported %s into %s gives %s", async (importedType, currentType, resultType, present) => {
    const current = bareProject(currentType as PackType, CURRENT[currentType]);
    state().setProject(current);
    const incoming = imported(importedType);
    const result = await state().mergeImport(incoming, "NORMAL");
    expect(result.packType).toBe(resultType);
    expect(result.creationType).toBe(CreationType.MIGRATION);
    const packs = ["worldPack", "dynamicWorldPack", "skinPack", "texturePack"] as const;
    expect(packs.filter((key) => result[key] !== null)).toEqual(expect.arrayContaining(present));
    expect(packs.filter((key) => result[key] !== null)).toHaveLength(present.length);
    // The current world is kept when the import brings none.
    if (!incoming.worldPack && current.worldPack) expect(result.worldPack!.world).toEqual(current.worldPack.world);
  });

  it("into no project: the type of the analysis, an import, texts completed", async () => {
    const result = await state().mergeImport(imported("world", { addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }), "NORMAL");
    expect(result).toMatchObject({ packType: "world", creationType: "import", addonPack: null });
    expect(result.worldPack!.world!.texts[0]).toMatchObject({
      packName: "Imported",
      packDescription: "Default Imported World Pack Description",
    });
  });

  it("a texture pack imported for a world replaces the world's resource pack only", async () => {
    state().setProject(bareProject(PackType.WORLD, { worldPack: templateWorld() }));
    const resourcePack = { ...templateTexture(), filePath: "Content/world_template/resource_packs/rp" };
    const result = await state().mergeImport(
      imported("texture", { worldPack: { resourcePack } }),
      "WORLD" satisfies ImportTarget,
    );
    expect(result.packType).toBe(PackType.WORLD);
    expect(result.texturePack).toBeNull();
    expect(result.worldPack!.resourcePack).toEqual(resourcePack);
    expect(result.worldPack!.world).toBeDefined();
  });

  it("an add-on merged into a world moves its packs into the world template", async () => {
    state().setProject(bareProject(PackType.WORLD, { worldPack: templateWorld(), addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    const addon = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    addon.behaviorPack!.filePath = "Content/behavior_packs/BP";
    addon.resourcePack!.filePath = "Content/resource_packs/RP";
    const incoming = bareProject(PackType.NONE, {
      addonPack: addon,
      packAnalysis: importAnalysis({ isAddonPack: true, hasBehaviorPack: true, hasResourcePack: false }),
    });
    const result = await state().mergeImport(incoming, "NORMAL");
    expect(result.packType).toBe(PackType.WORLD);
    expect(result.addonPack).toBeNull();
    expect(result.worldPack!.behaviorPack!.filePath).toBe("Content/world_template/behavior_packs/BP");
    expect(result.worldPack!.resourcePack).toBeUndefined();
  });

  it("imported art replaces the current images, appends screenshots and files world icons under the world", async () => {
    const oldKey = uploaded("old.jpg", 1920, 1080, { path: "Store Art/old.jpg" });
    const keepIcon = uploaded("bp.png", 256, 256);
    state().setProject(
      bareProject(PackType.WORLD, {
        worldPack: templateWorld(),
        arts: { ...emptyArts(), keyArt: oldKey, behaviorPackIcon: keepIcon, marketingArts: [uploaded("m0.jpg")] },
      }),
    );
    host().mkdirs(`${out()}/Store Art`);
    host().writeText(`${out()}/Store Art/old.jpg`, "old");
    const newArts = {
      ...emptyArts(),
      keyArt: uploaded("new.jpg", 1920, 1080, { path: "Marketing Art/new.jpg" }),
      marketingArts: [uploaded("m1.jpg")],
      resourcePackIcon: uploaded("rp.png", 256, 256, { path: "Content/resource_packs/RP/pack_icon.png" }),
    };
    const incoming = bareProject(PackType.NONE, { worldPack: templateWorld(), arts: newArts, packAnalysis: importAnalysis({ isWorldPack: true }) });
    const result = await state().mergeImport(incoming, "NORMAL");
    expect(result.arts.keyArt).toBe(newArts.keyArt);
    expect(host().has(`${out()}/Store Art/old.jpg`)).toBe(false);
    expect(result.arts.marketingArts.map((entry) => entry.file!.name)).toEqual(["m0.jpg", "m1.jpg"]);
    expect(result.arts.resourcePackIcon!.path).toBe("Content/world_template/resource_packs/RP/pack_icon.png");
    expect(result.arts.behaviorPackIcon).toBe(keepIcon);
  });
});
