import { describe, expect, it } from "vitest";
import { bareProject } from "../../model/projectTestKit";
import { ImportType, PackType } from "../../model/enums";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  fromTemplate,
  emptyArts,
} from "../../model/templates";
import type {
  AddonContainer,
  ArtEntry,
  PackRecord,
  PackText,
  Project,
  SkinEntry,
  SkinPackRecord,
  WorldContainer,
} from "../../model/types";
import {
  checkAddonPack,
  checkArtFiles,
  checkMapFilesAndForms,
  checkSkinFilesAndForms,
  checkTextureFilesAndForms,
  checkTexturePack,
  getProjectPropsByPacks,
  getSidebarSteps,
  getValidationPlan,
  getWidth,
  runValidationPlan,
  UNKNOWN_PACK_TYPE,
} from ".";

const art = (): ArtEntry => ({ url_blob_path: "blob:x", path: "", virtual_path: "" });
const arts = (n: number) => Array.from({ length: n }, art);
const text = (packTextLanguage: string, packName = "Name", packDescription = "Description"): PackText => ({
  packTextLanguage,
  packName,
  packDescription,
  translations: [],
});
const skin = (name: string, price: "paid" | "free" = "paid", model: "default" | "slim" = "default"): SkinEntry => ({
  name,
  file_name: "",
  file_path: "",
  url_blob_path: "",
  price,
  model,
});
function skinPack(count: number, change: Partial<SkinPackRecord> = {}): SkinPackRecord {
  const pack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
  pack.texts[0].packName = "Heroes";
  pack.skinList = Array.from({ length: count }, (_, i) => skin(`Hero ${i}`));
  return { ...pack, ...change };
}
function record(texts: PackText[] | undefined, change: Partial<PackRecord> = {}): PackRecord {
  const base = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK).world!;
  return { ...base, texts: texts as PackText[], ...change };
}

describe("checkArtFiles", () => {
  const full = { key: art(), partner: art(), marketing: arts(5), store: arts(5), panorama: art(), icon: art() };
  type Arts = { [K in keyof typeof full]?: (typeof full)[K] | null };
  const run = (packType: PackType, change: Arts = {}) => {
    const a = { ...full, ...change };
    return checkArtFiles(packType, a.key, a.partner, a.marketing, a.store, a.panorama, a.icon).message;
  };

  it.each([
    ["none comes first", PackType.NONE, {}, "Pack type is NONE"],
    ["key art", PackType.SKIN, { key: null }, "pack.errors.keyArtFileNotFound"],
    ["partner art", PackType.SKIN, { partner: null }, "pack.errors.partnerArtFileNotFound"],
    ["a pure skin pack needs nothing more", PackType.SKIN, { marketing: [], store: null, panorama: null, icon: null }, undefined],
    ["combined skin types need screenshots", PackType.TEXTURE_SKIN, { marketing: arts(4) }, "pack.errors.marketingArtsNotEnough"],
    ["absent screenshots", PackType.WORLD, { marketing: undefined }, "pack.errors.marketingArtsNotEnough"],
    ["store arts", PackType.WORLD, { store: arts(4) }, "pack.errors.storeArtsNotEnough"],
    ["a texture pack needs no panorama", PackType.TEXTURE_PACK, { panorama: null }, undefined],
    ["panorama", PackType.WORLD_TEXTURE, { panorama: null }, "pack.errors.panoramaNotFound"],
    ["a world needs no pack icon", PackType.WORLD, { icon: null }, undefined],
    ["nor does a world with skins", PackType.WORLD_SKIN, { icon: null }, undefined],
    ["a dynamic world does", PackType.DYNAMIC_WORLD, { icon: null }, "pack.errors.packIconNotFound"],
    ["and so does a mash-up", PackType.MASHUP, { icon: null }, "pack.errors.packIconNotFound"],
  ] as Array<[string, PackType, Arts, string | undefined]>)("%s", (_name, packType, change, message) => {
    expect(run(packType, change)).toBe(message);
  });
});

describe("checkSkinFilesAndForms", () => {
  it.each([
    ["no skin pack", null, PackType.SKIN, "pack.errors.skinPackUndefined"],
    ["5 skins in a skin pack", skinPack(5), PackType.SKIN, "pack.errors.skinPackNeedsMoreSkins"],
    ["5 skins in a texture + skin project", skinPack(5), PackType.TEXTURE_SKIN, undefined],
    ["no skins at all in a mash-up", skinPack(0), PackType.MASHUP, undefined],
    ["6 skins", skinPack(6), PackType.SKIN, undefined],
    ["70 skins", skinPack(70), PackType.SKIN, undefined],
    ["71 skins", skinPack(71), PackType.SKIN, "pack.errors.skinPackTooManySkins"],
    ["no texts", skinPack(6, { texts: [] }), PackType.SKIN, "pack.errors.skinPackNeedsName"],
    ["empty first name", skinPack(6, { texts: [text("en_US.lang", "")] }), PackType.SKIN, "pack.errors.skinPackNeedsName"],
    ["a blank name passes", skinPack(6, { texts: [text("en_US.lang", "  ")] }), PackType.SKIN, undefined],
  ])("%s", (_name, pack, packType, message) => {
    expect(checkSkinFilesAndForms(pack, packType).message).toBe(message);
  });

  it("checks version, skin names, free skins and shared texture files in that order", () => {
    const pack = skinPack(6);
    pack.skinList[0] = skin("");
    pack.skinList[1] = skin("a", "free");
    pack.skinList[2] = skin("b", "free");
    pack.skinList[3] = skin("c", "free");
    pack.skinList[4] = skin("Hero 5");
    pack.manifest.header.version = [];
    const message = () => checkSkinFilesAndForms(pack, PackType.SKIN).message;
    expect(message()).toBe("pack.errors.skinPackNeedsVersion");
    pack.manifest.header.version = [1, 0, 0];
    expect(message()).toBe("pack.errors.skinPackSkinNeedsName");
    pack.skinList[0] = skin("z");
    expect(message()).toBe("pack.errors.exceededMaxFreeSkins");
    pack.skinList[3] = skin("c");
    // "Hero 5" and "Hero_5" would both be written to custom_Hero_5.png.
    pack.skinList[4] = skin("Hero_5");
    expect(message()).toBe("pack.errors.skinPackSharedTextureFile");
    // The model is part of the file name: a slim twin writes its own texture.
    pack.skinList[4] = skin("Hero 5", "paid", "slim");
    expect(message()).toBeUndefined();
  });
});

describe("names that become file names", () => {
  it.each([
    ["Bob", "bob", "default", "default", "pack.errors.skinPackSharedTextureFile"],
    ["custom_Ann.png", "custom_ANN.png", "default", "slim", "pack.errors.skinPackSharedTextureFile"],
    ["Bob", "bob", "default", "slim", undefined],
  ] as const)("skins %j and %j (%s, %s) share a texture file regardless of case", (a, b, modelA, modelB, message) => {
    const pack = skinPack(6);
    pack.skinList[0] = skin(a, "paid", modelA);
    pack.skinList[1] = skin(b, "paid", modelB);
    expect(checkSkinFilesAndForms(pack, PackType.SKIN).message).toBe(message);
  });

  const withLanguage = (language: string) => [text("en_US.lang", "Name"), text(language, "Name")];
  const texturePack = (language: string) => {
    const pack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    pack.manifest.header.version = [1, 0, 0];
    pack.texts = withLanguage(language);
    return pack;
  };
  const addonPack = (language: string) => {
    const container = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    container.resourcePack!.texts = [text("en_US.lang")];
    container.behaviorPack!.texts = withLanguage(language);
    return container;
  };
  it.each([
    ["skin pack", () => checkSkinFilesAndForms(skinPack(6, { texts: withLanguage("../../../evil.lang") }), PackType.SKIN), "bw.skin"],
    ["texture pack", () => checkTextureFilesAndForms(texturePack("..\\evil")), "bw.texture"],
    ["world", () => checkMapFilesAndForms({ world: record(withLanguage("a/b.lang")) }), "bw.worldPack"],
    ["add-on", () => checkAddonPack(addonPack("-rf")), "bw.bp"],
  ])("%s: a text whose language is no plain file name is refused", (_pack, check, type) => {
    expect(check()).toEqual({ success: false, message: "pack.errors.textLanguageNotAFileName", type });
  });
});

describe("checkMapFilesAndForms", () => {
  const world = (w: PackRecord | undefined, more: Partial<WorldContainer> = {}): WorldContainer => ({ world: w, ...more });

  it.each([
    ["no container", null, "pack.errors.mapPackUndefined", undefined],
    ["a container without a world field", {} as WorldContainer, "pack.errors.mapPackUndefined", undefined],
    ["a world field left empty by a reset", world(undefined), "pack.errors.needsATextFile", "bw.worldPack"],
    ["no texts", world(record(undefined)), "pack.errors.needsATextFile", "bw.worldPack"],
    ["empty texts report a missing name", world(record([])), "pack.errors.mapPackNeedsName", "bw.worldPack"],
    ["only a foreign text", world(record([text("de_DE.lang")])), undefined, undefined],
    [
      "the English text is the default one",
      world(record([text("de_DE.lang"), text("en_US.lang", "")])),
      "pack.errors.mapPackNeedsName",
      "bw.worldPack",
    ],
    ["description", world(record([text("en_US.lang", "W", "")])), "pack.errors.mapPackNeedsDescription", "bw.worldPack"],
    [
      "an archive import without its file",
      world(record([text("en_US.lang")], { importType: ImportType.FILE })),
      "pack.errors.mapPackNeedsFile",
      "bw.worldPack",
    ],
    ["a folder import needs no file", world(record([text("en_US.lang")], { importType: ImportType.FOLDER })), undefined, undefined],
    [
      "an archive import whose pack archive is stored",
      world(record([text("en_US.lang")], { importType: ImportType.FILE, packArchivePath: "/data/Projects/p/packs/world.zip" })),
      undefined,
      undefined,
    ],
    [
      "the resource pack before the behavior pack",
      world(record([text("en_US.lang")]), { behaviorPack: record([]), resourcePack: record(undefined) }),
      "pack.errors.needsATextFile",
      "bw.rp",
    ],
    [
      "the behavior pack",
      world(record([text("en_US.lang")]), { behaviorPack: record([text("en_US.lang", "B", "")]) }),
      "pack.errors.mapPackNeedsDescription",
      "bw.bp",
    ],
  ])("%s", (_name, container, message, type) => {
    const result = checkMapFilesAndForms(container);
    expect([result.success, result.message, result.type]).toEqual([message === undefined, message, type]);
  });
});

describe("checkTextureFilesAndForms", () => {
  const texture = (change: (pack: PackRecord) => void) => {
    const pack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    pack.texts[0].packName = "Tex";
    pack.manifest.header.version = [1, 0, 0];
    change(pack);
    return checkTextureFilesAndForms(pack).message;
  };
  it.each([
    ["complete", () => undefined, undefined],
    ["no name", (p: PackRecord) => (p.texts[0].packName = ""), "pack.errors.resourcePackNeedsName"],
    ["no version", (p: PackRecord) => (p.manifest.header.version = []), "pack.errors.resourcePackNeedsVersion"],
    ["no modules", (p: PackRecord) => (p.manifest.modules = []), "pack.errors.resourcePackNeedsModules"],
    ["a module without type", (p: PackRecord) => (p.manifest.modules[0].type = ""), "pack.errors.resourcePackModuleNeedsType"],
  ])("%s", (_name, change, message) => {
    expect(texture(change)).toBe(message);
  });
  it("a missing pack", () => expect(checkTextureFilesAndForms(null).message).toBe("pack.errors.resourcePackUndefined"));

  // The texture writer cannot write a pack without its icon, so the project check refuses it
  // before a run, in the plan and on the step bar alike.
  it("a project's texture pack also needs its icon, after the record's own rules", () => {
    const complete = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    complete.texts[0].packName = "Tex";
    complete.manifest.header.version = [1, 0, 0];
    const project = (texturePack: PackRecord, textureIcon: ArtEntry | null) => {
      const p = bareProject(PackType.TEXTURE_PACK);
      return { ...p, texturePack, arts: { ...p.arts, textureIcon } };
    };
    const nameless = { ...complete, texts: [text("en_US.lang", "")] };
    expect(checkTexturePack(project(complete, null))).toEqual({ success: false, message: "pack.errors.textureIconNotFound", type: "bw.texture" });
    expect(checkTexturePack(project(nameless, null)).message).toBe("pack.errors.resourcePackNeedsName");
    expect(checkTexturePack(project(complete, art())).success).toBe(true);
    for (const packType of [PackType.TEXTURE_PACK, PackType.TEXTURE_SKIN, PackType.WORLD_TEXTURE, PackType.MASHUP]) {
      const plan = getValidationPlan(packType)!;
      expect(plan.checks.map((check) => check({ ...project(complete, null), packType }).message)).toContain("pack.errors.textureIconNotFound");
    }
  });
});

describe("checkAddonPack", () => {
  const addon = (change: (a: AddonContainer) => void) => {
    const container = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    container.behaviorPack!.texts = [text("en_US.lang")];
    container.resourcePack!.texts = [text("en_US.lang")];
    change(container);
    const result = checkAddonPack(container);
    return [result.message, result.type];
  };
  it.each([
    ["complete", () => undefined, [undefined, undefined]],
    ["the resource pack first", (a: AddonContainer) => { a.resourcePack!.texts = []; a.behaviorPack!.texts = []; }, ["pack.errors.mapPackNeedsName", "bw.rp"]],
    // The first text counts, not the English one.
    ["first text", (a: AddonContainer) => a.behaviorPack!.texts.unshift(text("de_DE.lang", "B", "")), ["pack.errors.mapPackNeedsDescription", "bw.bp"]],
    ["archive without file", (a: AddonContainer) => (a.behaviorPack!.importType = ImportType.FILE), ["pack.errors.mapPackNeedsFile", "bw.bp"]],
    [
      "a pack without texts is skipped, its file included",
      (a: AddonContainer) => Object.assign(a.resourcePack!, { texts: undefined, importType: ImportType.FILE }),
      [undefined, undefined],
    ],
  ])("%s", (_name, change, expected) => {
    expect(addon(change)).toEqual(expected);
  });
  it("a missing add-on", () => expect(checkAddonPack(null)).toEqual({ success: false, message: "pack.errors.addonPackUndefined" }));
});

describe("validation plans", () => {
  function project(packType: PackType, change: Partial<Project> = {}): Project {
    const world = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    world.world!.texts = [text("en_US.lang")];
    const texture = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    texture.texts[0].packName = "Tex";
    texture.manifest.header.version = [1, 0, 0];
    return bareProject(packType, {
      uuid: "u",
      arts: { ...emptyArts(), textureIcon: art() },
      worldPack: world,
      dynamicWorldPack: world,
      skinPack: skinPack(6),
      texturePack: texture,
      ...change,
    });
  }
  const badSkins = skinPack(3, { texts: [] });

  it.each([
    [PackType.WORLD_SKIN, "[INFO] [check] [handlePackaging] → Checking World Skin Files"],
    [PackType.DYNAMIC_WORLD_SKIN, "[INFO] [check] [handlePackaging] → Checking Dynamic World Skin Files"],
    [PackType.TEXTURE_SKIN, "[INFO] [check] [handlePackaging] → Checking Texture Skin Files"],
    [PackType.MASHUP, "[INFO] [check] [handlePackaging] → Checking Mashup Files"],
  ])("%s refuses an invalid skin pack", (packType, logLine) => {
    expect(getValidationPlan(packType)?.logLine).toBe(logLine);
    expect(runValidationPlan(project(packType, { skinPack: badSkins })).message).toBe("pack.errors.skinPackNeedsName");
    // The minimum number of skins is for pure skin packs only.
    expect(runValidationPlan(project(packType, { skinPack: skinPack(1) }))).toEqual({ success: true });
  });

  it("a skin pack logs nothing; world + texture checks the world, then the texture pack", () => {
    expect(getValidationPlan(PackType.SKIN)?.logLine).toBeNull();
    expect(runValidationPlan(project(PackType.SKIN, { skinPack: skinPack(5) })).message).toBe("pack.errors.skinPackNeedsMoreSkins");
    expect(runValidationPlan(project(PackType.WORLD_TEXTURE, { worldPack: null, texturePack: null })).message).toBe(
      "pack.errors.mapPackUndefined",
    );
    expect(runValidationPlan(project(PackType.WORLD_TEXTURE, { texturePack: null })).message).toBe(
      "pack.errors.resourcePackUndefined",
    );
  });

  it("a mash-up falls back to its dynamic world", () => {
    const bad = { world: record([]) };
    expect(runValidationPlan(project(PackType.MASHUP, { worldPack: null, dynamicWorldPack: bad })).message).toBe(
      "pack.errors.mapPackNeedsName",
    );
  });

  it("an unknown type fails with its own text", () => {
    expect(getValidationPlan(PackType.NONE)).toBeNull();
    expect(runValidationPlan(project(PackType.NONE))).toEqual({ success: false, message: UNKNOWN_PACK_TYPE });
  });
});

describe("getProjectPropsByPacks", () => {
  const S = {}, W = {}, T = {}, D = {};
  it.each([
    [null, null, null, null, PackType.NONE],
    [S, W, T, null, PackType.MASHUP],
    [S, null, T, D, PackType.MASHUP],
    [S, W, T, D, PackType.MASHUP],
    [S, null, T, null, PackType.TEXTURE_SKIN],
    [null, W, T, null, PackType.WORLD_TEXTURE],
    [null, null, T, D, PackType.DYNAMIC_WORLD_TEXTURE],
    [S, null, null, D, PackType.DYNAMIC_WORLD_SKIN],
    [S, W, null, null, PackType.WORLD_SKIN],
    [S, null, null, null, PackType.SKIN],
    [null, W, null, null, PackType.WORLD],
    [null, null, T, null, PackType.TEXTURE_PACK],
    [null, null, null, D, PackType.DYNAMIC_WORLD],
    [null, W, null, D, PackType.NONE],
    [S, W, null, D, PackType.NONE],
    [null, W, T, D, PackType.NONE],
  ])("%#: %j %j %j %j gives %s", (s, w, t, d, packType) => {
    expect(getProjectPropsByPacks(s, w, t, d)).toEqual({ packType });
  });
});

describe("steps and layout", () => {
  it("gives each composition its steps", () => {
    expect(getSidebarSteps(PackType.DYNAMIC_WORLD_SKIN).title).toEqual([
      "packType", "project.art", "project.skinPack", "project.dynamicWorld", "project.package",
    ]);
  });

  it("getWidth is a fifth of the window plus 30", () => {
    expect(getWidth(1000)).toBeCloseTo(232);
    expect(getWidth(0)).toBe(30);
  });
});
