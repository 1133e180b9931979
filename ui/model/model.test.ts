import { describe, expect, it } from "vitest";
import { bareProject } from "./projectTestKit";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_DYNAMIC_WORLD_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_WORLD_PACK,
  PackType,
  emptyArts,
  emptyPackAnalysis,
  fromTemplate,
  getDefaultLangIndex,
  getDefaultTextLanguage,
  getPackTypeFromAnalysis,
  getProjectName,
  getProjectNameFormatted,
  isDynamicPack,
  type ArtEntry,
  type PackAnalysis,
  type PackRecord,
  type PackText,
  type Project,
  type SkinPackRecord,
  type WorldContainer,
} from ".";
import { getSidebarSteps } from "../packaging/validation/sidebarSteps";

const text = (packTextLanguage: string, packName = "", packDescription = ""): PackText => ({
  packTextLanguage,
  packName,
  packDescription,
  translations: [],
});

const analysis = (flags: Partial<PackAnalysis>): PackAnalysis => ({ ...emptyPackAnalysis(), ...flags });

function project(parts: Partial<Project> = {}): Project {
  return bareProject(PackType.NONE, { uuid: "3f1c2a9e-8d7b-4c6a-9e5f-0a1b2c3d4e5f", ...parts });
}

const named = (name: string, texts = [text("en_US.lang", name)]): PackRecord => ({
  ...fromTemplate<PackRecord>(DEFAULT_WORLD_PACK.world!),
  texts,
});
const skinPackNamed = (name: string): SkinPackRecord => ({ ...fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK), texts: [text("en_US.lang", name)] });
const art = (path: string): ArtEntry => ({ path, url_blob_path: "", virtual_path: "" });

describe("getPackTypeFromAnalysis", () => {
  it.each<[string, PackAnalysis | null, PackType]>([
    ["no analysis", null, PackType.NONE],
    ["every flag false", analysis({}), PackType.NONE],
    ["add-on wins over everything", analysis({ isAddonPack: true, isSkinPack: true, isWorldPack: true, isTexturePack: true }), PackType.ADD_ON],
    ["skin, texture and world", analysis({ isSkinPack: true, isTexturePack: true, isWorldPack: true }), PackType.MASHUP],
    ["skin and texture", analysis({ isSkinPack: true, isTexturePack: true }), PackType.TEXTURE_SKIN],
    ["dynamic world, skin and texture: no world flag, so no mash-up", analysis({ isDynamicWorldPack: true, isSkinPack: true, isTexturePack: true }), PackType.TEXTURE_SKIN],
    ["dynamic world and skin", analysis({ isDynamicWorldPack: true, isSkinPack: true }), PackType.DYNAMIC_WORLD_SKIN],
    ["dynamic world and texture", analysis({ isDynamicWorldPack: true, isTexturePack: true }), PackType.DYNAMIC_WORLD],
    ["world and skin", analysis({ isWorldPack: true, isSkinPack: true }), PackType.WORLD_SKIN],
    ["skin", analysis({ isSkinPack: true }), PackType.SKIN],
    ["world and texture", analysis({ isWorldPack: true, isTexturePack: true }), PackType.TEXTURE_PACK],
    ["world", analysis({ isWorldPack: true }), PackType.WORLD],
  ])("%s", (_name, input, expected) => {
    expect(getPackTypeFromAnalysis(input)).toBe(expected);
  });
});

it("only the three dynamic types leave out the db folder, a mash-up never", () => {
  const dynamic = Object.values(PackType).filter(isDynamicPack);
  expect(dynamic.sort()).toEqual(["dynamic_world", "dynamic_world_skin", "dynamic_world_texture"]);
});

describe("default text", () => {
  it("getDefaultTextLanguage wants the exact English name, getDefaultLangIndex any letter case", () => {
    const texts = [text("fr_FR.lang", "Monde"), text("en_us.lang", "World")];
    expect(getDefaultTextLanguage({ texts }).packName).toBe("Monde");
    expect(getDefaultLangIndex(texts)).toBe(1);
    expect(getDefaultTextLanguage({ texts: [text("fr_FR.lang"), text("en_US.lang", "World")] }).packName).toBe("World");
  });

  it("handles missing and empty lists", () => {
    expect(getDefaultTextLanguage(null)).toEqual(text(""));
    expect(getDefaultTextLanguage({ texts: [] })).toEqual(text(""));
    expect(getDefaultLangIndex([])).toBe(0);
    expect(getDefaultLangIndex([text("de_DE.lang")])).toBe(0);
  });
});

describe("project name", () => {
  const withAnalysisFolder = (folderName: string) =>
    analysis({ resourcePack: { ...emptyPackAnalysis().resourcePack, folderName } });

  it.each<[string, Project | null, PackType | undefined, string | undefined]>([
    ["no project", null, undefined, undefined],
    ["add-on: an empty behavior pack name is final", project({ addonPack: { behaviorPack: named(""), resourcePack: named("RP") } }), PackType.ADD_ON, ""],
    ["add-on: resource pack when the behavior pack has no texts", project({ addonPack: { behaviorPack: named("BP", []), resourcePack: named("RP") } }), PackType.ADD_ON, "RP"],
    ["add-on: key art prefix", project({ addonPack: {}, arts: { ...emptyArts(), keyArt: art("Marketing Art/Forest_MarketingKeyArt.jpg") } }), PackType.ADD_ON, "Forest"],
    ["add-on: key art path ending in a slash tries the partner art", project({ addonPack: {}, arts: { ...emptyArts(), keyArt: art("Marketing Art/"), partnerArt: art("a/Lake_PartnerArt.jpg") } }), PackType.ADD_ON, "Lake"],
    ["add-on: first marketing art prefix", project({ addonPack: {}, arts: { ...emptyArts(), marketingArts: [art("x/"), art("x/Hill_MarketingScreenshot_0.jpg")] } }), PackType.ADD_ON, "Hill"],
    ["add-on: nothing at all", project({ addonPack: {} }), PackType.ADD_ON, undefined],
    ["texture: imported folder name first", project({ texturePack: named("Own"), packAnalysis: withAnalysisFolder("ImportedRP") }), PackType.TEXTURE_PACK, "ImportedRP"],
    ["texture: own name without a folder name", project({ texturePack: named("Own") }), PackType.TEXTURE_PACK, "Own"],
    ["texture + skin: skin pack name", project({ texturePack: named("Tex"), skinPack: skinPackNamed("Skins") }), PackType.TEXTURE_SKIN, "Skins"],
    ["mash-up: dynamic world when the world has no texts", project({ worldPack: {}, dynamicWorldPack: { world: named("Dyn") } }), PackType.MASHUP, "Dyn"],
    ["world type falls through to a skin project", project({ packType: PackType.SKIN, skinPack: skinPackNamed("S") }), PackType.WORLD, "S"],
    ["no type: skin pack first", project({ skinPack: skinPackNamed("S"), worldPack: { world: named("W") } }), undefined, "S"],
    ["no type: world", project({ worldPack: { world: named("W") } }), undefined, "W"],
  ])("%s", (_name, input, type, expected) => {
    expect(getProjectName(input, type)).toBe(expected);
  });

  it.each([
    ["  my cool   Pack 2 ", "myCoolPack2"],
    ["Ünïcode World", "ncodeWorld"],
    ["   ", ""],
    ["The (best) pack", "ThebestPack"],
    ["a/b c", "abC"],
    ["snake_case-and.dots keep", "snake_case-and.dotsKeep"],
  ])("formats %j as %j", (name, expected) => {
    expect(getProjectNameFormatted(project({ worldPack: { world: named(name) } }), PackType.WORLD)).toBe(expected);
  });

  it("has no formatted name without a name", () => {
    expect(getProjectNameFormatted(project(), PackType.WORLD)).toBeUndefined();
  });
});

describe("templates", () => {
  it("are frozen and every copy is independent", () => {
    expect(Object.isFrozen(DEFAULT_WORLD_PACK.world!.texts[0])).toBe(true);
    const first = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    first.world!.texts[0].packName = "Edited";
    first.world!.manifest.header.version!.push(9);
    const second = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    expect(second.world!.texts[0].packName).toBe("");
    expect(second.world!.manifest.header.version).toEqual([1, 0, 0]);
  });

  it("keep the declared member order and values", () => {
    expect(Object.keys(DEFAULT_DYNAMIC_WORLD_PACK.world!.manifest.header)).toEqual([
      "name", "description", "version", "uuid", "lock_template_options", "base_game_version", "allow_random_seed",
    ]);
    expect(DEFAULT_WORLD_PACK.world!.manifest.header.allow_random_seed).toBeUndefined();
    expect(DEFAULT_ADDON_PACK.behaviorPack!.manifest.modules[0].type).toBe("data");
    expect(DEFAULT_ADDON_PACK.resourcePack!.manifest.modules[0].type).toBe("resources");
    expect(DEFAULT_ADDON_PACK.resourcePack!.manifest.metadata).toEqual({ product_type: "addon" });
  });
});

it("editor steps: art first, package last, the mash-up always on the world page", () => {
  expect(getSidebarSteps(PackType.MASHUP).stepsPath).toEqual([
    "/", "/project/art/", "/project/skin-pack/", "/project/world/", "/project/texture-pack/", "/project/package/",
  ]);
  expect(getSidebarSteps(PackType.NONE)).toEqual({ title: ["packType"], stepsPath: ["/"] });
});
