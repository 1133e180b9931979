import { describe, expect, it } from "vitest";
import type { PackManifest, PackText } from "../model/types";
import {
  addonBehaviorManifest,
  addonResourceManifest,
  dedupeDependencies,
  fillEmptyTexts,
  langContent,
  langFileName,
  languagesJson,
  mergeAuthors,
  normalizeVersion,
  skinManifest,
  skinsJson,
  textureManifest,
  worldPacksJson,
} from "./packFormats";

const text = (over: Partial<PackText> = {}): PackText => ({
  packTextLanguage: "en_US.lang",
  packName: " My World ",
  packDescription: " A place ",
  translations: [],
  ...over,
});

describe("normalizeVersion", () => {
  it.each([
    [[1, 0, 0], [1, 0, 0]],
    ["1.0.0", [1, 0, 0]],
    ["1.2.3-beta", [1, 2, 3]],
    ["1.2b", [1, 2]],
    ["1,20,30", [1, 20, 30]],
    [[1, "21", 2], [1, 21, 2]],
    [[], []],
    ["", []],
  ])("%j gives %j", (input, expected) => {
    expect(normalizeVersion(input)).toEqual(expected);
  });
});

describe("dedupeDependencies", () => {
  it("keeps the first of each uuid and the last of each module name, in first-seen order", () => {
    const list = [
      { uuid: "a", version: "1.0.0" },
      { module_name: "@minecraft/server", version: [1, 2, 0] },
      { uuid: "b", version: [2, 0, 0] },
      { uuid: "a", version: [9, 9, 9] },
      { module_name: "@minecraft/server", version: "1.8.0-beta" },
    ];
    expect(dedupeDependencies(list)).toEqual([
      { uuid: "a", version: [1, 0, 0] },
      { module_name: "@minecraft/server", version: "1.8.0" },
      { uuid: "b", version: [2, 0, 0] },
    ]);
    expect(dedupeDependencies([])).toEqual([]);
  });
});

describe("language files", () => {
  it("names files and lists languages without the .lang ending", () => {
    expect(langFileName(text({ packTextLanguage: "en_US.lang" }))).toBe("en_US.lang");
    expect(langFileName(text({ packTextLanguage: "es_ES" }))).toBe("es_ES.lang");
    expect(languagesJson([text(), text({ packTextLanguage: "es_ES" })])).toBe('[\n    "en_US",\n    "es_ES"\n]');
  });

  const translated = text({ translations: [{ key: " skin.Pack.a.b.Steve ", value: " Steve " }] });
  it.each([
    ["map", translated, "", "pack.name=My World\npack.description=A place\nskin.Pack.a.b.Steve=Steve\n"],
    ["map", text(), "", "pack.name=My World\npack.description=A place\n"],
    // Texture packs keep their translations but have no final line feed.
    ["texture", translated, "", "pack.name=My World\npack.description=A place\nskin.Pack.a.b.Steve=Steve"],
    ["texture", text(), "", "pack.name=My World\npack.description=A place"],
    ["skin", translated, "Heroes", "skinpack.Heroes=My World\nskin.Heroes.Steve=Steve\n"],
  ] as const)("%s pack bytes", (kind, input, name, expected) => {
    expect(langContent(kind, input, name)).toBe(expected);
  });

  it("fills only blank names and descriptions from the header, in copies", () => {
    const texts = [text({ packName: "  ", packDescription: "kept" }), text({ packName: "Kept", packDescription: "" })];
    const filled = fillEmptyTexts(texts, "pack.name", "pack.description");
    expect(filled.map((t) => [t.packName, t.packDescription])).toEqual([
      ["pack.name", "kept"],
      ["Kept", "pack.description"],
    ]);
    // The project's texts stay as the user left them.
    expect(texts.map((t) => [t.packName, t.packDescription])).toEqual([
      ["  ", "kept"],
      ["Kept", ""],
    ]);
  });
});

describe("skins.json and world indexes", () => {
  it("writes skins in list order with their geometry and texture", () => {
    const json = skinsJson(
      [
        { name: "Steve Hero", model: "default", price: "paid" },
        { name: "Alex", model: "slim", price: "free" },
      ],
      "Heroes",
    );
    expect(json).toBe(
      JSON.stringify(
        {
          skins: [
            { localization_name: "Steve_Hero", geometry: "geometry.humanoid.custom", texture: "custom_Steve_Hero.png", type: "paid" },
            { localization_name: "Alex", geometry: "geometry.humanoid.customSlim", texture: "customSlim_Alex.png", type: "free" },
          ],
          serialize_name: "Heroes",
          localization_name: "Heroes",
        },
        null,
        4,
      ),
    );
  });

  it("lists the linked pack's version before its id", () => {
    const manifest = { format_version: 2, header: { uuid: "rp", version: [1, 2, 0] }, modules: [] } as PackManifest;
    expect(worldPacksJson(manifest)).toBe('[\n    {\n        "version": [\n            1,\n            2,\n            0\n        ],\n        "pack_id": "rp"\n    }\n]');
  });
});

const base = (): PackManifest => ({
  format_version: 1,
  header: {
    name: "My pack",
    description: "desc",
    uuid: "h",
    version: [1, 0, 0],
    min_engine_version: [1, 20, 0],
    pack_scope: "world",
    lock_template_options: true,
  },
  modules: [
    { type: "x", uuid: "m1", version: [1, 0, 0] },
    { type: "data", uuid: "m2", version: [2, 0, 0] },
    { type: "data", uuid: "m2", version: [3, 0, 0] },
  ],
  metadata: { authors: ["Ann"], generated_with: { tool: ["1"] }, license: "MIT" },
});

describe("manifests", () => {
  const keys = (value: object) => JSON.parse(JSON.stringify(value)) as Record<string, Record<string, unknown>>;

  it("shapes the skin pack manifest", () => {
    const out = keys(skinManifest(base(), "Heroes"));
    expect(Object.keys(out)).toEqual(["header", "modules", "format_version", "metadata"]);
    expect(out.header).toEqual({ name: "skinpack.Heroes", uuid: "h", version: [1, 0, 0] });
    expect(out.modules).toEqual([{ version: [1, 0, 0], type: "skin_pack", uuid: "m1" }]);
  });

  it("shapes the texture pack manifest and drops repeated further modules", () => {
    const out = keys(textureManifest(base()));
    expect(Object.keys(out)).toEqual(["header", "modules", "format_version", "dependencies", "metadata"]);
    expect(Object.keys(out.header)).toEqual(["name", "uuid", "version", "description", "min_engine_version"]);
    expect(out.modules).toEqual([
      { version: [1, 0, 0], type: "resources", uuid: "m1" },
      { version: [2, 0, 0], type: "data", uuid: "m2" },
    ]);
    expect(out.format_version).toBe(2);
    expect(out.dependencies).toEqual([]);
    expect(keys(textureManifest({ ...base(), format_version: 3 })).format_version).toBe(3);
  });

  it("keeps only the add-on header keys and marks the metadata as an add-on", () => {
    const rp = keys(addonResourceManifest(base()));
    expect(Object.keys(rp)).toEqual(["format_version", "header", "modules", "metadata"]);
    expect(Object.keys(rp.header)).toEqual(["name", "description", "uuid", "pack_scope", "version", "min_engine_version"]);
    expect(rp.metadata).toEqual({ authors: ["Ann"], license: "MIT", product_type: "addon" });
    const bp = keys(addonBehaviorManifest(base()));
    expect(Object.keys(bp.metadata)).toEqual(["generated_with", "authors", "license", "product_type"]);
  });
});

describe("mergeAuthors", () => {
  it.each([
    [undefined, ["Zed"], "KEEP", ["Zed"]],
    [["Ann", "bob"], ["BOB", "", "Cy", "ann"], "MERGE", ["Ann", "bob", "Cy"]],
    [[], ["Zed"], "KEEP", ["Zed"]],
    [[], [], "KEEP", []],
    [["Ann"], ["Zed"], "KEEP", ["Ann"]],
    [["Ann"], ["Zed"], "OVERRIDE", ["Zed"]],
  ] as const)("%j with %j (%s) gives %j", (existing, configured, mode, expected) => {
    expect(mergeAuthors(existing, configured, mode)).toEqual(expected);
  });
});
