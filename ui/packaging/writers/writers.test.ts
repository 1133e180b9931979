import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  emptyArts,
  emptyPackAnalysis,
  fromTemplate,
} from "../../model/templates";
import type { AddonContainer, ArtEntry, PackRecord, Project, SkinPackRecord, WorldContainer } from "../../model/types";
import { bareProject } from "../../model/projectTestKit";
import { installMemoryShell, MemoryBackend } from "../../shell/testing/memoryBackend";
import { PathOutsideError } from "../../model/safePaths";
import { normalize } from "../../shell/path";
import { getUUIDs } from "../../services/uuids";
import { shellPackagingIO } from "../io";
import { frozen } from "../packagingTestKit";
import { applyProjectPatch } from "../projectPatch";
import type { WriterContext, WriterIcons } from "./context";
import { fixPackManifests } from "./fixPackManifests";
import { packageAddonPack, packageSkinPack, packageTexturePack, packageWorldPack } from "./index";
import { ProjectFiles } from "./projectFiles";

vi.mock("./skinTexture", () => ({
  prepareSkinMasks: vi.fn(async () => undefined),
  cleanSkinTexture: vi.fn(async (skin: { name: string }) => {
    if (skin.name === "Broken") throw new Error("cannot decode");
    return new TextEncoder().encode(`png:${skin.name}`);
  }),
}));

const DATA = "/data";
const UUID = "11111111-2222-4333-8444-555555555555";
const OUT = `${DATA}/Projects/${UUID}/out`;

let backend: MemoryBackend;
let uninstall: () => void;
const errors: string[] = [];
const infos: string[] = [];
const logError = (message: string) => void errors.push(message);
const logInfo = (message: string) => void infos.push(message);
const setError = vi.fn();

beforeEach(() => {
  backend = new MemoryBackend({ dataDir: DATA });
  backend.onCommand("decompress_zip_file", (args) => {
    // The archive holds the world's files and a manifest the writer replaces.
    backend.writeText(`${String(args.fileTargetPath)}/level.dat`, "level");
    backend.writeText(`${String(args.fileTargetPath)}/manifest.json`, "from the archive");
    return true;
  });
  ({ uninstall } = installMemoryShell(backend));
  errors.length = 0;
  infos.length = 0;
  setError.mockClear();
});
afterEach(() => uninstall());

const icon = (name: string): ArtEntry => ({
  url_blob_path: "",
  path: `/art/${name}`,
  virtual_path: "",
  file: new File([name], name),
});

function project(over: Partial<Project>): Project {
  return bareProject(PackType.WORLD, { uuid: UUID, packAnalysis: emptyPackAnalysis(), ...over });
}

function worldProject(): Project {
  const worldPack = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
  const addon = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
  worldPack.world!.file = new File(["zip"], "pack.zip");
  worldPack.world!.texts[0].packName = "Sky Isles";
  for (const pack of [addon.resourcePack!, addon.behaviorPack!]) {
    pack.manifest.header.version = [1, 0, 0];
    pack.manifest.header.min_engine_version = [1, 21, 0];
    pack.manifest.modules[0].version = [1, 0, 0];
  }
  worldPack.resourcePack = addon.resourcePack;
  worldPack.behaviorPack = addon.behaviorPack;
  return project({ worldPack });
}

const worldIcons: WriterIcons = { world: icon("world.jpeg"), resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") };
const addonIcons: WriterIcons = { world: null, resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") };
const readJson = (path: string) => JSON.parse(backend.readText(path) ?? "null");

/** A writer's context over the in-memory host; the project is frozen, so a writer that changed it would throw. */
function context(p: Project, over: Partial<WriterContext> = {}): WriterContext {
  return {
    project: frozen(p),
    // The shell's images, whose skin textures come from the mocked module above.
    io: shellPackagingIO({ text: (key) => key }),
    force: false,
    names: { pack: "Heroes", textureFolder: "Blocks" },
    icons: worldIcons,
    logInfo,
    logError,
    raiseError: () => setError(true),
    ...over,
  };
}
const fixOptions = (force = false) => ({ force, uuids: getUUIDs });

describe("packageWorldPack", () => {
  it("writes the world template, its packs and their links, and clears the top level", async () => {
    const p = worldProject();
    backend.mkdirs(OUT);
    backend.writeText(`${OUT}/stray.txt`, "left by an import");
    backend.mkdirs(`${OUT}/__MACOSX`);
    const { result, patch } = await packageWorldPack(context(p));
    expect(result).toEqual({ success: true });
    expect(setError).not.toHaveBeenCalled();

    const template = `${OUT}/Content/world_template`;
    expect(backend.readText(`${template}/level.dat`)).toBe("level");
    expect(backend.readText(`${template}/levelname.txt`)).toBe("Sky Isles");
    expect(backend.readText(`${template}/world_icon.jpeg`)).toBe("world.jpeg");
    expect(backend.readText(`${template}/texts/en_US.lang`)).toBe("pack.name=Sky Isles\npack.description=pack.description\n");
    const manifest = readJson(`${template}/manifest.json`);
    expect(manifest.header.uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(manifest.modules[0].uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(manifest.modules[0].uuid).not.toBe(manifest.header.uuid);
    expect(manifest.header).not.toHaveProperty("base_game_version");

    // The record, as the run hands it back, holds the identifiers written.
    const written = applyProjectPatch(p, patch);
    const rp = written.worldPack!.resourcePack!.manifest;
    const bp = written.worldPack!.behaviorPack!.manifest;
    expect(readJson(`${template}/world_resource_packs.json`)).toEqual([{ version: [1, 0, 0], pack_id: rp.header.uuid }]);
    expect(readJson(`${template}/resource_packs/Default_Pack/manifest.json`).dependencies).toEqual([
      { uuid: bp.header.uuid, version: [1, 0, 0] },
    ]);
    expect(readJson(`${template}/behavior_packs/Default_Pack/manifest.json`).header.uuid).toBe(bp.header.uuid);

    expect(backend.list(OUT).filter((path) => !path.slice(OUT.length + 1).includes("/")).sort()).toEqual([`${OUT}/Content`, `${OUT}/Marketing Art`, `${OUT}/Store Art`]);
    // The archive went through a temporary file in the project folder, gone afterwards.
    const extract = backend.calls.find((call) => call.cmd === "decompress_zip_file")!;
    expect(String(extract.args.filePath).startsWith(`${DATA}/Projects/${UUID}/.packaging-world-`)).toBe(true);
    expect(extract.args).toMatchObject({ fileTargetPath: `${template}/`, deleteFile: true });
    expect(extract.args).not.toHaveProperty("keepUnchanged");
    expect(backend.has(String(extract.args.filePath))).toBe(false);
  });

  it("extracts a pack archive stored at import from where it lies, and keeps it for the next run", async () => {
    const p = worldProject();
    const stored = `${DATA}/Projects/${UUID}/packs/world.zip`;
    backend.mkdirs(`${DATA}/Projects/${UUID}/packs`);
    backend.writeText(stored, "zip");
    p.worldPack!.world = { ...p.worldPack!.world!, file: null, packArchivePath: stored };
    const { result } = await packageWorldPack(context(p));
    expect(result.success).toBe(true);
    const extract = backend.callsOf("decompress_zip_file").find((call) => call.args.filePath === stored);
    expect(extract?.args).toMatchObject({ deleteFile: false, keepUnchanged: true, fileTargetPath: `${OUT}/Content/world_template/` });
    expect(backend.has(stored)).toBe(true);
    expect(backend.calls.some((call) => call.cmd === "plugin:fs|write_file" && String(call.args.path).includes(".packaging-world-"))).toBe(false);
  });

  it("keeps the identifiers it made for the next run", async () => {
    const p = worldProject();
    const { patch } = await packageWorldPack(context(p));
    const first = backend.readText(`${OUT}/Content/world_template/manifest.json`);
    await packageWorldPack(context(applyProjectPatch(p, patch)));
    expect(backend.readText(`${OUT}/Content/world_template/manifest.json`)).toBe(first);
  });

  it("refuses a project without an import analysis", async () => {
    const p = { ...worldProject(), packAnalysis: null };
    expect((await packageWorldPack(context(p))).result).toEqual({
      success: false,
      message: "Project or World Pack is null",
    });
    expect(errors).toContain("[packaging] [packageWorldPack] → Project or World Pack is null");
  });

  it("fails unforced on a missing icon or a failed extraction, and tolerates both when forced", async () => {
    const noIcon = (await packageWorldPack(context(worldProject(), { icons: { ...worldIcons, world: null } }))).result;
    expect(noIcon).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveWorldFile" });
    expect(errors).toContain("[saveIcon] [packageWorldPack] → Failed to save the World Icon");
    expect(setError).toHaveBeenCalledWith(true);

    const withRpArchive = worldProject();
    withRpArchive.worldPack!.world!.file = null;
    withRpArchive.worldPack!.resourcePack!.file = new File(["zip"], "pack.zip");
    backend.onCommand("decompress_zip_file", () => false);
    expect((await packageWorldPack(context(withRpArchive))).result).toEqual({
      success: false,
      message: "pack.errors.packaging.failedToSaveResourcePackFile",
    });
    expect(errors).toContain("[decompressFile] [packageWorldPack] → Failed to decompress the Resource Pack World File");

    setError.mockClear();
    errors.length = 0;
    const forced = worldProject();
    forced.worldPack!.world!.file = null;
    const callsBefore = backend.calls.length;
    const noIcons = { world: null, resourcePack: null, behaviorPack: null };
    expect((await packageWorldPack(context(forced, { icons: noIcons, force: true }))).result).toEqual({ success: true });
    expect(errors).toEqual([]);
    expect(setError).not.toHaveBeenCalled();
    const iconWrites = backend.calls.slice(callsBefore).filter((call) => String(call.args.path).endsWith("icon.jpeg") || String(call.args.path).endsWith("pack_icon.png"));
    expect(iconWrites).toEqual([]);
  });
});

describe("fixPackManifests", () => {
  it("replaces equal world identifiers and keeps distinct ones", async () => {
    const equal = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    equal.world!.manifest.header.uuid = "same";
    equal.world!.manifest.modules[0].uuid = "same";
    const fixedEqual = (await fixPackManifests(frozen(equal), fixOptions())).pack;
    expect(fixedEqual.world!.manifest.header.uuid).not.toBe("same");
    expect(fixedEqual.world!.manifest.modules[0].uuid).not.toBe("same");

    const distinct = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    distinct.world!.manifest.header.uuid = "h";
    distinct.world!.manifest.modules[0].uuid = "m";
    const fixedDistinct = (await fixPackManifests(frozen(distinct), fixOptions())).pack;
    expect([fixedDistinct.world!.manifest.header.uuid, fixedDistinct.world!.manifest.modules[0].uuid]).toEqual(["h", "m"]);
  });

  it("links the packs without losing their other dependencies", async () => {
    const addon = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    const given = { bp: addon.behaviorPack!.manifest, rp: addon.resourcePack!.manifest };
    for (const m of [given.bp, given.rp]) Object.assign(m.header, { version: [1, 2, 0], min_engine_version: [1, 21, 0] });
    for (const m of [given.bp, given.rp]) m.modules[0].version = [1, 0, 0];
    given.rp.header.uuid = "rp";
    given.bp.dependencies = [
      { module_name: "@minecraft/server", version: "1.9.0" },
      { uuid: "other", version: "2.0.0" },
      { uuid: "other", version: [3, 0, 0] },
    ];
    given.rp.dependencies = [{ uuid: "x", version: [1, 0, 0] }];
    // An existing link is updated where it stands.
    given.rp.dependencies.push({ uuid: "placeholder" });
    const fixed = (await fixPackManifests(frozen(addon), fixOptions())).pack;
    const bp = fixed.behaviorPack!.manifest;
    const rp = fixed.resourcePack!.manifest;
    expect(bp.dependencies).toEqual([
      { uuid: "rp", version: [1, 2, 0] },
      { module_name: "@minecraft/server", version: "1.9.0" },
      { uuid: "other", version: [2, 0, 0] },
    ]);
    expect(rp.dependencies![0]).toEqual({ uuid: bp.header.uuid, version: [1, 2, 0] });

    const again = structuredClone(bp.dependencies);
    const fixedAgain = (await fixPackManifests(fixed, fixOptions())).pack;
    expect(fixedAgain.behaviorPack!.manifest.dependencies).toEqual(again);
  });

  it.each([
    [false, { success: false, message: "pack.errors.mapPackNeedsVersion", type: "bw.bp" }],
    [true, { success: true }],
  ])("an unset add-on version, forced %s", async (force, expected) => {
    const fixed = await fixPackManifests(frozen(fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK)), fixOptions(force));
    expect(fixed.result).toEqual(expected);
    if (force) {
      expect(fixed.pack.behaviorPack!.manifest.header.version).toEqual([1, 0, 0]);
      expect(fixed.pack.resourcePack!.manifest.header.min_engine_version).toEqual([1, 20, 0]);
    }
  });
});

describe("packageAddonPack", () => {
  it("refuses an unset version unforced and writes add-on manifests when forced", async () => {
    const p = project({ packType: PackType.ADD_ON, addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) });
    const refused = await packageAddonPack(context(p, { icons: addonIcons }));
    expect(refused.result).toEqual({
      success: false,
      message: "pack.errors.mapPackNeedsVersion",
      type: "bw.bp",
    });
    expect(backend.has(`${OUT}/Content/behavior_packs/Default_Pack/manifest.json`)).toBe(false);
    const next = applyProjectPatch(p, refused.patch);
    const forced = await packageAddonPack(context(next, { icons: addonIcons, force: true }));
    expect(forced.result).toEqual({ success: true });
    const bp = readJson(`${OUT}/Content/behavior_packs/Default_Pack/manifest.json`);
    expect(bp.header.version).toEqual([1, 0, 0]);
    expect(bp.header.min_engine_version).toEqual([1, 20, 0]);
    const record = applyProjectPatch(next, forced.patch);
    expect(bp.dependencies[0]).toEqual({ uuid: record.addonPack!.resourcePack!.manifest.header.uuid, version: [1, 0, 0] });
    expect(bp.metadata).toEqual({ product_type: "addon" });
    expect(backend.readText(`${OUT}/Content/resource_packs/Default_Pack/pack_icon.png`)).toBe("rp.png");
  });
});

describe("packageTexturePack", () => {
  it("writes into the named folder, keeps translations and fills identifiers", async () => {
    const texturePack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    texturePack.manifest.header.version = [1, 0, 0];
    texturePack.texts[0].translations = [{ key: "tile.grass", value: "Grass" }];
    const p = project({ packType: PackType.TEXTURE_PACK, texturePack, arts: { ...emptyArts(), textureIcon: icon("t.png") } });
    backend.mkdirs(`${OUT}/Content/resource_packs/Imported`);
    backend.writeText(`${OUT}/Content/resource_packs/Imported/keep.png`, "x");
    const { result, patch } = await packageTexturePack(context(p));
    expect(result).toEqual({ success: true });
    const folder = `${OUT}/Content/resource_packs/Blocks`;
    expect(backend.readText(`${folder}/texts/en_US.lang`)).toBe("pack.name=pack.name\npack.description=pack.description\ntile.grass=Grass");
    expect(backend.readText(`${folder}/pack_icon.png`)).toBe("t.png");
    const manifest = readJson(`${folder}/manifest.json`);
    expect(manifest.header.uuid).toBe(applyProjectPatch(p, patch).texturePack!.manifest.header.uuid);
    expect(manifest.header.uuid).toBeTruthy();
    expect(manifest.modules[0].uuid).toBeTruthy();
    expect(backend.has(`${OUT}/Content/resource_packs/Imported/keep.png`)).toBe(true);
  });

  it.each([
    ["the folder the import copied it into", { filePath: "Content/resource_packs/texture" }, "texture"],
    ["the folder an earlier run wrote", { filePath: "Content/resource_packs/texture", writtenFolderName: "Old" }, "Old"],
  ])("moves the pack from %s to the named folder, so the archive holds it once", async (_case, record, from) => {
    const texturePack = { ...fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK), ...record };
    texturePack.manifest.header.version = [1, 0, 0];
    const p = project({ packType: PackType.MASHUP, texturePack, arts: { ...emptyArts(), textureIcon: icon("t.png") } });
    backend.mkdirs(`${OUT}/Content/resource_packs/${from}/textures`);
    backend.writeText(`${OUT}/Content/resource_packs/${from}/textures/stone.png`, "stone");
    const { result, patch } = await packageTexturePack(context(p));
    expect(result).toEqual({ success: true });
    expect(backend.list(`${OUT}/Content/resource_packs`).filter((path) => !path.includes("/Blocks"))).toEqual([]);
    expect(backend.readText(`${OUT}/Content/resource_packs/Blocks/textures/stone.png`)).toBe("stone");
    expect(applyProjectPatch(p, patch).texturePack!.writtenFolderName).toBe("Blocks");
  });

  it("fails without an icon unless forced", async () => {
    const p = project({ packType: PackType.TEXTURE_PACK, texturePack: fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK) });
    expect((await packageTexturePack(context(p))).result).toEqual({
      success: false,
      message: "pack.errors.packaging.failedToSaveTextureIcon",
    });
    expect((await packageTexturePack(context(p, { force: true }))).result).toEqual({ success: true });
    // The template's unset versions: 1.0.0 when forced, and no empty engine version.
    const header = readJson(`${OUT}/Content/resource_packs/Blocks/manifest.json`).header;
    expect(header.version).toEqual([1, 0, 0]);
    expect(header).not.toHaveProperty("min_engine_version");
  });
});

describe("packageSkinPack", () => {
  function skinProject(names: string[]): Project {
    const skinPack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
    skinPack.texts[0].packName = "Heroes";
    skinPack.skinList = names.map((name, i) => ({
      name,
      file_name: `${name}.png`,
      file_path: "",
      url_blob_path: "",
      price: "paid",
      model: i % 2 ? "slim" : "default",
    }));
    skinPack.manifest.header.uuid = "kept";
    return project({ packType: PackType.SKIN, skinPack });
  }

  it("writes textures, skins.json, manifest and texts, recording where skins went", async () => {
    const p = skinProject(["Steve", "Alex"]);
    const { result, patch } = await packageSkinPack(context(p));
    expect(result).toEqual({ success: true });
    const folder = `${OUT}/Content/skin_pack`;
    expect(backend.readText(`${folder}/customSlim_Alex.png`)).toBe("png:Alex");
    expect(applyProjectPatch(p, patch).skinPack!.skinList[0].file_path).toBe(`${folder}/custom_Steve.png`);
    expect(readJson(`${folder}/skins.json`).skins.map((s: { texture: string }) => s.texture)).toEqual([
      "custom_Steve.png",
      "customSlim_Alex.png",
    ]);
    const manifest = readJson(`${folder}/manifest.json`);
    expect(manifest.header.uuid).toBe("kept");
    expect(manifest.modules[0].uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(backend.readText(`${folder}/texts/en_US.lang`)).toBe("skinpack.Heroes=Heroes\n");
  });

  it("fails unforced when a skin cannot be written; forced it goes on and raises the error flag", async () => {
    expect((await packageSkinPack(context(skinProject(["Steve", "Broken"])))).result).toEqual({
      success: false,
      message: "pack.errors.packaging.failedToSaveSkinFiles",
    });
    setError.mockClear();
    const forced = await packageSkinPack(context(skinProject(["Steve", "Broken"]), { force: true }));
    expect(forced.result).toEqual({ success: true });
    expect(setError).toHaveBeenCalledWith(true);
    expect(backend.has(`${OUT}/Content/skin_pack/custom_Steve.png`)).toBe(true);
  });
});

describe("names from the user, an import or a stored project", () => {
  const PROJECT = `${DATA}/Projects/${UUID}`;
  const english = (packTextLanguage: string) => ({ packTextLanguage, packName: "N", packDescription: "D", translations: [] });

  /** Every path the run wrote, moved, deleted or extracted into that lies outside the project's folder. */
  const touchedOutsideProject = () =>
    [
      ...backend.writes().flatMap((call) => [call.args.path, call.args.oldPath, call.args.newPath]),
      ...backend.callsOf("decompress_zip_file").map((call) => call.args.fileTargetPath),
    ]
      .filter((path) => path !== undefined)
      .map((path) => normalize(String(path)))
      .filter((path) => !path.startsWith(`${PROJECT}/`));

  function skinProject(name: string, languages = ["en_US.lang"]): Project {
    const skinPack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
    skinPack.texts = languages.map(english);
    skinPack.skinList = [{ name, file_name: "", file_path: "", url_blob_path: "", price: "paid", model: "default" }];
    return project({ packType: PackType.SKIN, skinPack });
  }
  function textureProject(language: string): Project {
    const texturePack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    texturePack.manifest.header.version = [1, 0, 0];
    texturePack.texts = [english(language)];
    return project({ packType: PackType.TEXTURE_PACK, texturePack, arts: { ...emptyArts(), textureIcon: icon("t.png") } });
  }
  function worldWithPackFolders(folderName: string, language = "en_US.lang"): Project {
    const p = worldProject();
    p.worldPack!.resourcePack!.folderName = folderName;
    p.worldPack!.behaviorPack!.folderName = folderName;
    p.worldPack!.resourcePack!.file = new File(["zip"], "pack.zip");
    p.worldPack!.world!.texts.push(english(language));
    return p;
  }
  function addonWithPackFolders(folderName: string): Project {
    const addon = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    for (const pack of [addon.resourcePack!, addon.behaviorPack!]) {
      pack.folderName = folderName;
      pack.file = new File(["zip"], "pack.zip");
    }
    return project({ packType: PackType.ADD_ON, addonPack: addon });
  }
  const ESCAPE = "../../../../../../../escape";

  it.each([
    [
      "a skin name that is a path",
      () => packageSkinPack(context(skinProject("custom_x/../../../../../../settings.json"))),
      { success: true },
    ],
    [
      "a skin pack language that is a path",
      () => packageSkinPack(context(skinProject("Steve", ["en_US.lang", "../../../../../evil.lang"]))),
      { success: false, message: "pack.errors.packaging.failedToSaveSkinTexts" },
    ],
    [
      "a texture pack language that is a path",
      () => packageTexturePack(context(textureProject("../../../../../../evil"))),
      { success: false, message: "pack.errors.packaging.failedToSaveSkinTexts" },
    ],
    [
      "a texture pack folder name that is a path",
      () => packageTexturePack(context(textureProject("en_US.lang"), { names: { pack: "Heroes", textureFolder: ESCAPE } })),
      { success: true },
    ],
    [
      "world pack folders and a world language that are paths",
      () => packageWorldPack(context(worldWithPackFolders(ESCAPE, `${ESCAPE}.lang`))),
      { success: false, message: "pack.errors.packaging.failedToSaveWorldFile" },
    ],
    [
      "add-on pack folders that are paths",
      () => packageAddonPack(context(addonWithPackFolders(ESCAPE), { icons: addonIcons, force: true })),
      { success: true },
    ],
  ])("%s: nothing outside the project's folder is touched", async (_case, run, expected) => {
    backend.writeText(`${DATA}/settings.json`, "{}");
    expect((await run()).result).toEqual(expected);
    expect(touchedOutsideProject()).toEqual([]);
    expect(backend.readText(`${DATA}/settings.json`)).toBe("{}");
  });

  it("a skin name that is a path is written as one file of the skin pack, the one skins.json names", async () => {
    const p = skinProject("custom_x/../../../../../../settings.json");
    const { patch } = await packageSkinPack(context(p));
    const folder = `${OUT}/Content/skin_pack`;
    // Six "/.." lose their slashes: twelve dots inside one file name.
    const texture = `custom_custom_x${".".repeat(12)}settings.json.png`;
    expect(readJson(`${folder}/skins.json`).skins[0].texture).toBe(texture);
    expect(backend.readText(`${folder}/${texture}`)).toBe("png:custom_x/../../../../../../settings.json");
    expect(applyProjectPatch(p, patch).skinPack!.skinList[0].file_path).toBe(`${folder}/${texture}`);
  });

  it("a pack's texts go out in one host call, and a file the host fails to write is reported alone", async () => {
    backend.fault = (cmd, args) =>
      cmd === "plugin:fs|write_text_file" && String(args?.path).endsWith("fr_FR.lang") ? "disk full" : undefined;
    const forced = await packageSkinPack(context(skinProject("Steve", ["en_US.lang", "fr_FR.lang", "de_DE.lang"]), { force: true }));
    expect(forced.result).toEqual({ success: true });
    expect(errors.filter((line) => line.startsWith("[saveLang]"))).toHaveLength(1);
    const texts = `${OUT}/Content/skin_pack/texts`;
    expect(backend.has(`${texts}/en_US.lang`) && backend.has(`${texts}/de_DE.lang`)).toBe(true);
    expect(backend.has(`${texts}/fr_FR.lang`)).toBe(false);
    expect(backend.callsOf("plugin:fs|write_text_files")).toHaveLength(1);
  });

  it("a refused language is an error even when forced, and languages.json lists only the written ones", async () => {
    const forced = await packageSkinPack(context(skinProject("Steve", ["en_US.lang", "../evil.lang"]), { force: true }));
    expect(forced.result).toEqual({ success: true });
    expect(setError).toHaveBeenCalledWith(true);
    expect(errors).toContain("[saveLang] [packageSkinPack] → Failed to save the Skin Pack lang file | ");
    expect(readJson(`${OUT}/Content/skin_pack/texts/languages.json`)).toEqual(["en_US"]);
    expect(backend.has(`${OUT}/Content/skin_pack/evil.lang`)).toBe(false);
  });

  it("pack folder names are made plain and every file of the pack goes there", async () => {
    expect((await packageWorldPack(context(worldWithPackFolders(ESCAPE)))).result).toEqual({ success: true });
    const folder = `${OUT}/Content/world_template/resource_packs/.._.._.._.._.._.._.._escape`;
    expect(readJson(`${folder}/manifest.json`).header.uuid).toBeTruthy();
    expect(backend.readText(`${folder}/level.dat`)).toBe("level");
    expect(backend.readText(`${folder}/pack_icon.png`)).toBe("rp.png");
    // A parent folder's name takes the template's.
    await packageAddonPack(context(addonWithPackFolders(".."), { icons: addonIcons, force: true }));
    expect(backend.has(`${OUT}/Content/behavior_packs/Default_Pack/manifest.json`)).toBe(true);
    expect(backend.has(`${OUT}/Content/manifest.json`)).toBe(false);
    // An imported add-on names its folders with a trailing "/": the same folders.
    await packageAddonPack(context(addonWithPackFolders("MyPack/"), { icons: addonIcons, force: true }));
    expect(backend.has(`${OUT}/Content/behavior_packs/MyPack/manifest.json`)).toBe(true);
    expect(backend.has(`${OUT}/Content/behavior_packs/MyPack_`)).toBe(false);
  });
});

describe("ProjectFiles", () => {
  it("refuses every change outside the project's folder before the host is asked", async () => {
    const files = await ProjectFiles.of(UUID, shellPackagingIO({ text: (key) => key }));
    const before = backend.calls.length;
    await expect(files.writeTextFile(`${files.outputRoot}../../../settings.json`, "x")).rejects.toBeInstanceOf(PathOutsideError);
    await expect(files.remove(`${DATA}/Projects/${UUID}`, { recursive: true })).rejects.toBeInstanceOf(PathOutsideError);
    await expect(files.rename(`${files.outputRoot}a`, `${DATA}/b`)).rejects.toBeInstanceOf(PathOutsideError);
    expect(backend.calls.slice(before)).toEqual([]);
    backend.mkdirs(OUT);
    await files.writeTextFile(`${files.outputRoot}Content/../kept.txt`, "x");
    expect(backend.readText(`${OUT}/kept.txt`)).toBe("x");
  });

  it("writes many texts in batches, each file with its own text, a path named twice with the later one", async () => {
    const files = await ProjectFiles.of(UUID, shellPackagingIO({ text: (key) => key }));
    backend.mkdirs(`${OUT}/texts`);
    const many = Array.from({ length: 1203 }, (_, i) => ({ path: `${files.outputRoot}texts/t_${i}.lang`, text: `text ${i}` }));
    const outcomes = await files.writeTextFiles([...many, { path: `${files.outputRoot}../../../settings.json`, text: "no" }]);
    expect(outcomes.slice(0, -1).every((outcome) => outcome === null)).toBe(true);
    expect(outcomes.at(-1)).toBeInstanceOf(PathOutsideError);
    expect(many.every(({ path, text }, i) => backend.readText(`${OUT}/texts/t_${i}.lang`) === text && path)).toBe(true);
    expect(backend.callsOf("plugin:fs|write_text_files").length).toBe(3);

    const twice = [...many.slice(0, 600), { path: many[0].path, text: "later" }];
    await files.writeTextFiles(twice);
    expect(backend.readText(`${OUT}/texts/t_0.lang`)).toBe("later");
  });
});
