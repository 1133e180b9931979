import { readFileSync } from "node:fs";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ImportType } from "../model/enums";
import { emptyPackAnalysis } from "../model/templates";
import type { AnalysedPackPaths, WorldPackFilePaths } from "../model/types";
import { error, info } from "../services/logger";
import { MemorySource } from "./memorySource";
import {
  importBehaviorPack,
  importDynamicWorldPack,
  importResourcePack,
  importSkinPack,
  importWorldPack,
  unsanitizedPath,
} from "./readers";

vi.mock("../services/logger");

const uuids = async (count: number) => ["uuid-1", "uuid-2"].slice(0, count);
const options = { uuids };

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.clearAllMocks();
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

describe("unsanitizedPath", () => {
  it.each([
    ["no prefix: the path stands", "Content/a", "/x/Top.zip", null, "Content/a", false],
    ["empty prefix: the path stands", "Content/a", "/x/Top.zip", "", "Content/a", false],
    ["no path: the prefix", "", "/x/y.zip", "Top/", "Top/", false],
    ["base holds the prefix: the path stands", "Content/a", "/x/Top/", "Top/", "Content/a", false],
    ["otherwise the prefix goes in front", "Content/a", "/x/y.zip", "Top/", "Top/Content/a", true],
    ["nested prefix", "Content/a", "/x/y", "Outer/Top", "Outer/Top/Content/a", true],
  ])("%s", (_, path, base, prefix, expected, reported) => {
    expect(unsanitizedPath(path, base, prefix)).toBe(expected);
    expect(consoleError).toHaveBeenCalledTimes(reported ? 1 : 0);
    if (reported) {
      expect(consoleError).toHaveBeenCalledWith(
        "[ERROR] [unsanitizedPath] → Sanitized path does not include path to replace",
      );
    }
  });
});

const BP_MANIFEST = JSON.stringify({
  format_version: 2,
  header: { name: "pack.name", description: "pack.description", version: [1, 0, 0] },
  modules: [{ type: "data", version: [1, 0, 0] }],
});

const SUBMISSION = {
  "Top/Content/behavior_packs/BP/manifest.json": BP_MANIFEST,
  "Top/Content/behavior_packs/BP/texts/de_DE.lang": "pack.name=Verhalten",
  "Top/Content/behavior_packs/BP/texts/en_US.lang": "pack.name=Behavior\npack.description=Does things",
  "Top/Content/resource_packs/RP/manifest.json": JSON.stringify({
    format_version: 1,
    header: { uuid: "rp" },
    modules: [{ type: "resources", uuid: "rpm", version: [1, 0, 0] }],
  }),
  "Top/Content/world_template/manifest.json": JSON.stringify({
    format_version: 2,
    header: { name: "pack.name", description: "pack.description", uuid: "w" },
    modules: [{ type: "world_template", uuid: "wm", version: [1, 0, 0] }],
  }),
  "Top/Content/world_template/texts/en_US.lang": "pack.name=World",
};

const bpPaths = (change: Partial<AnalysedPackPaths> = {}): AnalysedPackPaths => ({
  ...emptyPackAnalysis().behaviorPack,
  path: "Content/behavior_packs/BP",
  manifest: "Content/behavior_packs/BP/manifest.json",
  folderName: "BP",
  textFiles: ["Content/behavior_packs/BP/texts/de_DE.lang", "Content/behavior_packs/BP/texts/en_US.lang"],
  ...change,
});

const worldPaths = (change: Partial<WorldPackFilePaths> = {}): WorldPackFilePaths => ({
  ...emptyPackAnalysis().worldPackFilePaths,
  path: "Content/world_template/",
  manifest: "Content/world_template/manifest.json",
  textFiles: ["Content/world_template/texts/en_US.lang"],
  ...change,
});

describe("behavior and resource pack readers", () => {
  it("read an archive's pack with its prefix restored, and have the host write its pack archive", async () => {
    const source = new MemorySource(SUBMISSION);
    const result = await importBehaviorPack(source, bpPaths(), "Top/", options);
    expect(result).toEqual({
      response: {
        file: null,
        packArchivePath: "/data/Projects/p1/packs/behaviorPack.zip",
        filePath: "Content/behavior_packs/BP",
        importType: ImportType.FILE,
        defaultLangIndex: 1,
        folderName: "BP",
        manifest: {
          format_version: 2,
          header: { name: "pack.name", description: "pack.description", version: [1, 0, 0], uuid: "uuid-1" },
          modules: [{ type: "data", version: [1, 0, 0], uuid: "uuid-2" }],
        },
        texts: [
          { packTextLanguage: "de_DE.lang", packName: "Verhalten", packDescription: "", translations: [] },
          { packTextLanguage: "en_US.lang", packName: "Behavior", packDescription: "Does things", translations: [] },
        ],
      },
      error: false,
      error_message: "",
    });
    expect(source.packArchives).toEqual([{ packPath: "Top/Content/behavior_packs/BP", excluded: [], role: "behaviorPack" }]);
  });

  it("read a folder's pack with no pack archive, logging each text file read", async () => {
    const folder = Object.fromEntries(Object.entries(SUBMISSION).map(([name, text]) => [name.slice("Top/".length), text]));
    const source = new MemorySource(folder, { isFolder: true, basePath: "/home/creator/Top" });
    const result = await importBehaviorPack(source, bpPaths(), "Top/", options);
    expect(result.error).toBe(false);
    expect(result.response).toMatchObject({ file: null, importType: ImportType.FOLDER, defaultLangIndex: 1 });
    expect(result.response).not.toHaveProperty("packArchivePath");
    expect(result.response?.manifest.header.uuid).toBe("uuid-1");
    expect(source.packArchives).toEqual([]);
    expect(info).toHaveBeenCalledWith("|IMPORT| Reading text file", "Content/behavior_packs/BP/texts/en_US.lang");
  });

  it("name a resource pack after its folder, else the default texture pack name, always format version 2", async () => {
    const source = new MemorySource(SUBMISSION);
    const rp = (folderName: string) =>
      importResourcePack(
        source,
        { ...bpPaths(), path: "Content/resource_packs/RP", manifest: "Content/resource_packs/RP/manifest.json", folderName, textFiles: [] },
        "Top/",
        options,
      );
    const named = await rp("RP");
    expect(named.response).toMatchObject({ folderName: "RP", packName: "RP", texts: [], defaultLangIndex: 0 });
    expect(named.response?.manifest).toMatchObject({ format_version: 2, header: { uuid: "rp", name: "pack.name" } });
    expect((await rp("")).response?.packName).toBe("DefaultTexturePack");
    expect(source.packArchives.map((call) => call.role)).toEqual(["resourcePack", "resourcePack"]);
  });

  it("give a pack whose manifest is missing the default manifest", async () => {
    const result = await importBehaviorPack(new MemorySource({}), bpPaths({ textFiles: [] }), null, options);
    expect(result.error).toBe(false);
    expect(result.response?.manifest.modules).toEqual([{ type: "data", uuid: "uuid-2", version: [1, 0, 0] }]);
    expect(error).toHaveBeenCalledWith(
      "[importing] [extractBehaviorManifest] → Error importing behavior pack manifest",
      expect.any(Error),
    );
  });
});

describe("reading the entries the analysis found", () => {
  const RP_MANIFEST = JSON.stringify({ format_version: 2, header: { uuid: "rp" }, modules: [{ type: "resources", uuid: "m" }] });
  it.each([
    // The archive is named after its top folder: the base path "contains" the prefix, yet the
    // entries still carry it.
    ["a submission archive named after its top folder", "/x/MyPack.zip", { "MyPack/Content/resource_packs/RP/manifest.json": RP_MANIFEST },
      { path: "Content/resource_packs/RP", manifest: "Content/resource_packs/RP/manifest.json" }, "MyPack/", "MyPack/Content/resource_packs/RP"],
    // A flat texture pack: the analysis files it under a made-up folder of the same name.
    ["a flat texture pack archive", "/x/flat.zip", { "manifest.json": RP_MANIFEST, "textures/a.png": "png" },
      { path: "Content/resource_packs/flat.zip/", manifest: "manifest.json" }, "Content/resource_packs/flat.zip/", ""],
    // An add-on without "Content/": the analysed pack path names no entry, the manifest does.
    ["an add-on's pack in a top folder", "/x/addon.mcaddon", { "Top/RP/manifest.json": RP_MANIFEST, "Top/RP/a.png": "png" },
      { path: "Content/resource_packs/Top/RP/", manifest: "Top/RP/manifest.json" }, "Content/resource_packs/Top/RP/", "Top/RP"],
  ])("%s", async (_, basePath, entries, change, pathToReplace, packPath) => {
    const source = new MemorySource(entries, { basePath });
    const result = await importResourcePack(source, { ...bpPaths(change), textFiles: [] }, pathToReplace, options);
    expect(result.response?.manifest.header.uuid).toBe("rp");
    expect(error).not.toHaveBeenCalled();
    expect(source.packArchives).toEqual([{ packPath, excluded: [], role: "resourcePack" }]);
  });
});

describe("world readers", () => {
  it.each([
    ["world", importWorldPack, ["resource_packs/", "behavior_packs/"]],
    ["dynamicWorld", importDynamicWorldPack, ["db/", "behavior_packs/", "resource_packs/"]],
  ] as const)("a %s leaves its packs (and a dynamic world its db) out of its archive", async (role, reader, excluded) => {
    const source = new MemorySource(SUBMISSION);
    const result = await reader(source, worldPaths(), "Top/", options);
    expect(result.response).toMatchObject({
      file: null,
      filePath: "Content/world_template/",
      packArchivePath: `/data/Projects/p1/packs/${role}.zip`,
      importType: ImportType.FILE,
      texts: [{ packTextLanguage: "en_US.lang", packName: "World" }],
      manifest: { header: { uuid: "w" }, modules: [{ uuid: "wm" }] },
    });
    expect(source.packArchives).toEqual([{ packPath: "Top/Content/world_template", excluded, role }]);
  });

  it("take a world export's whole archive", async () => {
    const source = new MemorySource({ "manifest.json": "{}", "levelname.txt": "My World" });
    const result = await importDynamicWorldPack(source, worldPaths({ path: "", manifest: "manifest.json", textFiles: [] }), null, options);
    expect(result.response?.manifest.header).toMatchObject({ uuid: "uuid-1", name: "pack.name" });
    expect(source.packArchives).toEqual([
      { packPath: "", excluded: ["db/", "behavior_packs/", "resource_packs/"], role: "dynamicWorld" },
    ]);
  });

  it("log that a folder's world manifest is read", async () => {
    const source = new MemorySource({}, { isFolder: true });
    await importWorldPack(source, worldPaths(), null, options);
    expect(info).toHaveBeenCalledWith("Reading world manifest file ", "Content/world_template/manifest.json");
    expect(source.packArchives).toEqual([]);
  });
});

describe("reader failures", () => {
  it.each([
    ["behavior", () => importBehaviorPack, bpPaths(), "[ERROR] [importer] [importBehaviorPack] → Error importing behavior pack"],
    ["resource", () => importResourcePack, bpPaths(), "[ERROR] [importer] [importResourcePack] → Error importing resource pack"],
    ["world", () => importWorldPack, worldPaths(), "[ERROR] [importer] [importWorldPack] → Error importing world pack"],
    [
      "dynamic world",
      () => importDynamicWorldPack,
      worldPaths(),
      "[importing] [importDynamicWorldPack] → Error importing dynamic world pack",
    ],
  ] as const)("a %s pack whose archive cannot be written fails with the host's message", async (_, reader, paths, log) => {
    const read = reader() as (...args: unknown[]) => ReturnType<typeof importWorldPack>;
    const result = await read(new MemorySource(SUBMISSION, { archiveFailure: "No space left on device" }), paths, "Top/", options);
    expect(result).toEqual({ response: null, error: true, error_message: "No space left on device" });
    expect(error).toHaveBeenCalledWith(log, "No space left on device");
  });

  it("a pack path that climbs out of the archive is refused before the host sees it", async () => {
    const source = new MemorySource(SUBMISSION);
    const result = await importBehaviorPack(source, bpPaths({ path: "../../elsewhere" }), null, options);
    expect(result.error).toBe(true);
    expect(result.error_message).toMatch(/outside the imported content/);
    expect(source.packArchives).toEqual([]);
  });

  it("an error without a message is an unknown error", async () => {
    const failingUuids = async () => {
      throw undefined;
    };
    const result = await importBehaviorPack(new MemorySource(SUBMISSION), bpPaths(), "Top/", { uuids: failingUuids });
    expect(result).toEqual({ response: null, error: true, error_message: "Unknown error" });
  });
});

describe("importSkinPack", () => {
  const SKIN_MANIFEST = JSON.stringify({
    format_version: 1,
    header: { name: "pack.name", uuid: "s", version: [1, 0, 0] },
    modules: [{ type: "skin_pack", uuid: "sm", version: [1, 0, 0] }],
  });
  const SKINS = {
    skins: [{ localization_name: "wizard", geometry: "geometry.humanoid.custom", texture: "wizard.png", type: "free" }],
    serialize_name: "Wizards",
    localization_name: "Wizards",
  };
  const paths = {
    ...emptyPackAnalysis().skinPackPaths,
    manifest: "Content/skin_pack/manifest.json",
    skins_json: "Content/skin_pack/skins.json",
    textFiles: ["Content/skin_pack/texts/en_US.lang"],
  };

  it("reads the manifest, skins.json and texts, naming the pack through skinpack. keys", async () => {
    const source = new MemorySource({
      "Top/Content/skin_pack/manifest.json": SKIN_MANIFEST,
      "Top/Content/skin_pack/skins.json": JSON.stringify(SKINS),
      "Top/Content/skin_pack/texts/en_US.lang": "skinpack.Wizards=Wizards\nskin.Wizards.wizard=Wizard",
    });
    const result = await importSkinPack(source, paths, "Top/", options);
    expect(result).toEqual({
      response: {
        manifest: JSON.parse(SKIN_MANIFEST),
        skinsJSON: SKINS,
        skinResolution: "64x64",
        texts: [
          {
            packTextLanguage: "en_US.lang",
            packName: "Wizards",
            packDescription: "",
            translations: [{ key: "skin.Wizards.wizard", value: "Wizard" }],
          },
        ],
        skinList: [],
        defaultLangIndex: 0,
        importType: ImportType.FILE,
      },
      error: false,
      error_message: "",
    });
    expect(source.packArchives).toEqual([]);
  });

  it("reads a real skin pack folder", async () => {
    const fixture = (name: string) =>
      readFileSync(new URL(`../../testdata/fixtures/skin-pack-good/${name}`, import.meta.url), "utf8");
    const names = ["manifest.json", "skins.json", "texts/en_US.lang", "texts/es_ES.lang"];
    const source = new MemorySource(
      Object.fromEntries(names.map((name) => [`Content/skin_pack/${name}`, fixture(name)])),
      { isFolder: true },
    );
    const result = await importSkinPack(
      source,
      { ...paths, textFiles: ["Content/skin_pack/texts/es_ES.lang", "Content/skin_pack/texts/en_US.lang"] },
      "",
      options,
    );
    expect(result.error).toBe(false);
    const record = result.response!;
    expect(record.importType).toBe(ImportType.FOLDER);
    expect(record.manifest).toEqual(JSON.parse(fixture("manifest.json")));
    expect(record.skinsJSON.skins.map((skin) => skin.texture)).toEqual(["steve_skin.png", "alex_skin.png"]);
    expect(record.defaultLangIndex).toBe(1);
    expect(record.texts[1]).toEqual({
      packTextLanguage: "en_US.lang",
      packName: "Sample Skin Pack",
      packDescription: "",
      translations: [
        { key: "skin.sample_skin_pack.TestSkin1", value: "Test Skin 1 (Steve Model)" },
        { key: "skin.sample_skin_pack.TestSkin2", value: "Test Skin 2 (Alex Model)" },
      ],
    });
  });

  it.each([
    ["lists no skins", JSON.stringify({ ...SKINS, skins: [] })],
    ["has a skins member that is no list", JSON.stringify({ ...SKINS, skins: {} })],
    ["cannot be parsed", "{ skins: ["],
    ["is missing", null],
  ])("fails with 'No skins found in pack' when skins.json %s", async (_, skinsJson) => {
    const entries: Record<string, string> = { "Content/skin_pack/manifest.json": SKIN_MANIFEST };
    if (skinsJson !== null) entries["Content/skin_pack/skins.json"] = skinsJson;
    const result = await importSkinPack(new MemorySource(entries), paths, null, options);
    expect(result).toEqual({ response: null, error: true, error_message: "No skins found in pack" });
    expect(error).toHaveBeenCalledWith(
      "[ERROR] [importer] [importSkinPack] → Error importing skin pack | ",
      new Error("No skins found in pack"),
    );
  });
});
