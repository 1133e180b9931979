import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { emptyArts } from "../../model/templates";
import type { ArtEntry, Project, ProjectArts, SkinsJsonSkin } from "../../model/types";
import { convertPsdToJpeg } from "../../packaging/images";
import { STEVE_SKIN } from "../../packaging/skins";
import { debug, error } from "../../services/logger";
import type { MemoryBackend } from "../../shell/testing/memoryBackend";
import { useAppStore } from "../appStore";
import { bareProject, formatOf, PROJECT_ID } from "../art/testFixtures";
import type { ImportFlags } from "../importState";
import { DATA, freshStore, templateSkins, templateWorld } from "../storeTestKit";
import { alignSkinTranslations, fixArts } from "./fixArts";
import { langContent, skinsJson } from "../../packaging/packFormats";

vi.mock("../../services/logger");
vi.mock("../../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock("../../packaging/images", async (importOriginal) => {
  const { fakeImageOps, fakeImage } = await import("../art/testFixtures");
  const actual = await importOriginal<typeof import("../../packaging/images")>();
  return {
    ...actual,
    // Skin textures carry real PNG headers, which the fake decoder does not read.
    loadImage: vi.fn(async (file: Blob) => ({ src: URL.createObjectURL(file) })),
    convertToJpg: vi.fn(fakeImageOps.convertToJpg),
    convertToPng: vi.fn(fakeImageOps.convertToPng),
    convertPsdToJpeg: vi.fn(async (file: File) => fakeImage(actual.psdNameToJpeg(file.name), 1920, 1080)),
  };
});
// Pixel probing needs a canvas: here a 64-pixel-wide skin has slim arms, any other classic ones.
vi.mock("../../packaging/skins", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../packaging/skins")>()),
  detectSkinType: vi.fn(async (_image: unknown, is64: boolean) => (is64 ? "Alex" : "Steve")),
}));

const OUT = `${DATA}/Projects/${PROJECT_ID}/out`;
const SKINS = `${OUT}/Content/skin_pack`;
let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const project = () => state().project!;
const run = () => fixArts(state, useAppStore.setState);
const errorLines = () => vi.mocked(error).mock.calls.map((call) => call[0]);
const debugLines = () => vi.mocked(debug).mock.calls.map((call) => call[0]);

/** Puts a file on the in-memory disk, with its folders. */
function put(path: string, data: Uint8Array): void {
  backend.mkdirs(path.slice(0, path.lastIndexOf("/")));
  backend.writeBytes(path, data);
}

const found = (path: string): ArtEntry => ({ path, virtual_path: path, url_blob_path: "", file: null });

const SIGNATURES = { jpeg: [0xff, 0xd8, 0xff, 0xe0], png: [0x89, 0x50, 0x4e, 0x47] } as const;

/** Writes a fake image (see the art test fixtures) into "out" and answers the entry an analysis makes of it. */
function art(path: string, format: "png" | "jpeg" = "png"): ArtEntry {
  put(`${OUT}/${path}`, new Uint8Array([...SIGNATURES[format], ...new TextEncoder().encode("256x256")]));
  return found(path);
}

/** The start of a PNG: signature, then the IHDR chunk with the width and height. */
function pngHeader(width: number, height = width): Uint8Array {
  const bytes = new Uint8Array(24);
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
  new DataView(bytes.buffer).setUint32(16, width);
  new DataView(bytes.buffer).setUint32(20, height);
  return bytes;
}

function setFlags(flags: Partial<ImportFlags>): void {
  state().setImportFlags(flags);
}

function start(change: Partial<Project>, arts: Partial<ProjectArts> = {}): void {
  state().setProject(
    bareProject(PackType.MASHUP, {
      paths: { basePath: `${DATA}/Projects/${PROJECT_ID}`, fileOrFolderPath: "/home/tester/pack.zip", outPath: OUT },
      arts: { ...emptyArts(), ...arts },
      ...change,
    }),
  );
}

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  backend.mkdirs(OUT);
});
afterEach(() => uninstall());

describe("fixArts arts", () => {
  it("loads every flagged art from out, converting the key art and the icons, and publishes once", async () => {
    setFlags({ arts: true, worldPack: true, worldResourcePack: true, worldBehaviorPack: true, texturePack: true });
    start(
      {},
      {
        keyArt: art("Marketing Art/Key.PSD"),
        partnerArt: art("Marketing Art/partner.jpg", "jpeg"),
        panorama: art("Store Art/panorama.jpg", "jpeg"),
        packIcon: art("Store Art/packicon.png"),
        worldIcon: art("Content/world_template/world_icon.jpeg", "jpeg"),
        resourcePackIcon: art("Content/world_template/resource_packs/rp/pack_icon.jpg", "jpeg"),
        behaviorPackIcon: art("Content/world_template/behavior_packs/bp/pack_icon.jpg", "jpeg"),
        textureIcon: art("Content/resource_packs/tp/pack_icon.jpg", "jpeg"),
        marketingArts: [art("Marketing Art/shot_0.jpg", "jpeg"), art("Marketing Art/shot_1.jpg", "jpeg")],
        storeArts: [art("Store Art/store_0.jpg", "jpeg")],
      },
    );
    let publishes = 0;
    const stop = useAppStore.subscribe((next, before) => void (next.project !== before.project && publishes++));
    await run();
    stop();

    expect(publishes).toBe(1);
    const arts = project().arts;
    const key = `${OUT}/Marketing Art/Key.jpg`;
    expect(arts.keyArt).toMatchObject({
      path: "Marketing Art/Key.PSD",
      local_path: key,
      virtual_path: backend.convertFileSrc(key),
    });
    expect(arts.keyArt!.file!.name).toBe("Key.jpg");
    expect(await formatOf(arts.keyArt!.file)).toBe("jpeg");
    expect(await formatOf(arts.packIcon!.file)).toBe("jpeg");
    for (const icon of [arts.resourcePackIcon, arts.behaviorPackIcon, arts.textureIcon]) {
      expect(await formatOf(icon!.file)).toBe("png");
    }
    const loaded = [arts.partnerArt, arts.panorama, arts.worldIcon, ...arts.marketingArts, ...arts.storeArts];
    for (const entry of [...loaded, arts.keyArt, arts.packIcon]) {
      expect(entry!.url_blob_path).toMatch(/^blob:/);
      expect(entry!.local_path).toBe(`${OUT}/${entry!.path.replace(/\.PSD$/, ".jpg")}`);
    }
    for (const entry of loaded) expect(await formatOf(entry!.file)).toBe("jpeg");
    expect(errorLines()).toEqual([]);
    // The key and partner arts spell "Assigned", the others keep their own spelling.
    expect(debugLines()).toEqual(
      expect.arrayContaining([
        "[DEBUG] [fix] [fixArts] → Setting up Arts | ",
        "[DEBUG] [fixKey] [fixArts] → Assigned local path at | ",
        "[DEBUG] [fixPartner] [fixArts] → Assigned virtual path at | ",
        "[DEBUG] [fixPanorama] [fixArts] → Asigned local path at | ",
        "[DEBUG] [fixStore] [fixArts] → Asigned virtual path at | ",
        "[DEBUG] [fixMarketing] [fixArts] → Loaded file | ",
        "[DEBUG] [fix] [fixArts] → Arts Fixed | ",
      ]),
    );
    expect(state().skin).toEqual(STEVE_SKIN);
  });

  it("logs a missing file or a path leaving out as the member's failure; the entry gets no file", async () => {
    setFlags({ arts: true, worldPack: true });
    const escaping = art("../outside.png");
    const root = found("./");
    const already = { ...found(`${OUT}/Marketing Art/kept.jpg`), url_blob_path: "blob:kept" };
    start(
      {},
      {
        keyArt: escaping,
        panorama: root,
        worldIcon: found("Content/world_template/world_icon.jpeg"),
        marketingArts: [found("Marketing Art/gone.jpg"), already],
      },
    );
    await run();

    const arts = project().arts;
    expect(arts.keyArt).toEqual(escaping);
    expect(arts.panorama).toEqual(root);
    expect(arts.worldIcon).toMatchObject({ local_path: `${OUT}/Content/world_template/world_icon.jpeg`, file: null });
    const gone = `${OUT}/Marketing Art/gone.jpg`;
    expect(arts.marketingArts[0]).toMatchObject({ local_path: gone, file: null, url_blob_path: "" });
    expect(arts.marketingArts[1]).toBe(already);
    expect(errorLines()).toEqual(
      expect.arrayContaining([
        "[fixKey] [fixArts] → Error importing key art | ",
        "[fixPanorama] [fixArts] → Error importing panorama | ",
        "[fixWorld] [fixArts] → Error importing world icon | ",
        "[fixMarketing] [fixArts] → Error importing marketing art | ",
      ]),
    );
    expect(debugLines()).toContain("[DEBUG] [fixMarketing] [fixArts] → Path already exists | ");
  });

  it("with the arts flag off leaves the marketing images alone and loads the flagged icons", async () => {
    setFlags({ arts: false, worldPack: true });
    const keyArt = art("Marketing Art/key.jpg", "jpeg");
    const shot = art("Marketing Art/shot_0.jpg", "jpeg");
    const worldIcon = art("Content/world_template/world_icon.jpeg", "jpeg");
    // A project whose out folder was never recorded gets the usual one.
    const paths = { basePath: "", fileOrFolderPath: "/home/tester/world", outPath: "" };
    start({ paths }, { keyArt, marketingArts: [shot], worldIcon });
    await run();

    const arts = project().arts;
    expect(arts.keyArt).toBe(keyArt);
    expect(arts.marketingArts[0]).toBe(shot);
    expect(arts.worldIcon!.file).toBeInstanceOf(File);
    expect(project().paths).toMatchObject({ basePath: `${DATA}/Projects/${PROJECT_ID}`, outPath: OUT });
  });

  it("keeps an edit made to another member while the arts load", async () => {
    setFlags({ arts: true });
    start({}, { keyArt: art("Marketing Art/key.psd") });
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let converting!: () => void;
    const reached = new Promise<void>((resolve) => (converting = resolve));
    const original = vi.mocked(convertPsdToJpeg).getMockImplementation()!;
    vi.mocked(convertPsdToJpeg).mockImplementationOnce(async (file) => {
      converting();
      await gate;
      return original(file);
    });

    const work = run();
    await reached;
    const world = templateWorld();
    useAppStore.setState({ project: { ...project(), worldPack: world, packType: PackType.WORLD } });
    release();
    await work;

    expect(project().worldPack).toBe(world);
    expect(project().packType).toBe(PackType.WORLD);
    expect(project().arts.keyArt!.file!.name).toBe("key.jpg");
  });
});

describe("fixArts skins", () => {
  function skinPack(records: Array<Partial<SkinsJsonSkin> & { localization_name: string }>) {
    const pack = templateSkins();
    pack.skinsJSON = {
      serialize_name: "Heroes",
      localization_name: "Heroes",
      skins: records.map((record) => ({
        geometry: "",
        texture: `${record.localization_name}.png`,
        type: "paid",
        ...record,
      })),
    };
    pack.texts[0].translations = [{ key: "skin.Heroes.hero", value: "The Hero" }];
    return pack;
  }

  it("builds the skin list from skins.json with the model from the geometry or the pixels", async () => {
    put(`${SKINS}/hero.png`, pngHeader(128));
    put(`${SKINS}/alex.png`, pngHeader(64));
    put(`${SKINS}/skins/steve.png`, pngHeader(128, 64));
    put(`${SKINS}/ogre.png`, pngHeader(64));
    start({
      skinPack: skinPack([
        { localization_name: "hero", geometry: "geometry.humanoid.customSlim", type: "free" },
        { localization_name: "alex" },
        { localization_name: "steve", texture: "skins/steve.png" },
        { localization_name: "ogre", geometry: "geometry.humanoid.custom" },
        { localization_name: "missing" },
      ]),
    });
    await run();

    const { skinList, skinResolution } = project().skinPack!;
    const described = skinList.map(({ name, file_name, file_path, model, price }) => ({
      name,
      file_name,
      file_path,
      model,
      price,
    }));
    expect(described).toEqual([
      { name: "The Hero", file_name: "hero.png", file_path: `${SKINS}/hero.png`, model: "slim", price: "free" },
      { name: "alex", file_name: "alex.png", file_path: `${SKINS}/alex.png`, model: "slim", price: "paid" },
      { name: "steve", file_name: "steve.png", file_path: `${SKINS}/skins/steve.png`, model: "default", price: "paid" },
      { name: "ogre", file_name: "ogre.png", file_path: `${SKINS}/ogre.png`, model: "default", price: "paid" },
    ]);
    expect(skinList.every((skin) => skin.file instanceof File && skin.url_blob_path.startsWith("blob:"))).toBe(true);
    expect(skinResolution).toBe("128x128");
    expect(state().skin).toBe(skinList[0]);
    expect(errorLines()).toContain(
      `[skin] [fixArts] → importing missing TEXTURE ${SKINS}/missing.png Skin Name missing`,
    );
    expect(errorLines()).toContain("[skin] [fixArts] → Error importing skin");

    // A second run finds every skin listed already.
    await run();
    expect(project().skinPack!.skinList).toHaveLength(4);
  });

  it.each([
    ["a parent component", "../../secret.png"],
    ["a parent component further in", "skins/../../secret.png"],
    ["an absolute path", "/etc/secret.png"],
    ["a backslash", "skins\\..\\..\\secret.png"],
    ["a plain name with a backslash", "hero\\skin.png"],
  ])("skips a texture with %s without reading it", async (_case, texture) => {
    put(`${OUT}/secret.png`, pngHeader(64));
    put("/etc/secret.png", pngHeader(64));
    put(`${SKINS}/ok.png`, pngHeader(64));
    start({ skinPack: skinPack([{ localization_name: "bad", texture }, { localization_name: "ok" }]) });
    await run();

    expect(project().skinPack!.skinList.map((skin) => skin.name)).toEqual(["ok"]);
    expect(errorLines()).toEqual([
      `[skin] [fixArts] → importing bad TEXTURE ${SKINS}/${texture} Skin Name bad`,
      "[skin] [fixArts] → Error importing skin",
    ]);
  });
});

describe("imported skins' texts", () => {
  it("name each skin by the key skins.json is written with, keeping each language's text", () => {
    const alpha = { name: "Alpha Hat", file_name: "a.png", file_path: "/a.png", url_blob_path: "blob:a", price: "free", model: "default" } as const;
    const texts = [
      { packTextLanguage: "en_US.lang", packName: "P", packDescription: "", translations: [{ key: "skin.P.A", value: "Alpha Hat" }] },
      { packTextLanguage: "es_ES.lang", packName: "P", packDescription: "", translations: [{ key: "skin.P.A", value: "Sombrero Alfa" }] },
    ];
    const aligned = alignSkinTranslations(texts, [alpha], new Map([[alpha, "skin.P.A"]]));
    const written = JSON.parse(skinsJson([alpha], "P")) as { skins: Array<{ localization_name: string }> };
    const key = written.skins[0]!.localization_name;
    expect(langContent("skin", aligned[0]!, "P")).toContain(`skin.P.${key}=Alpha Hat`);
    expect(langContent("skin", aligned[1]!, "P")).toContain(`skin.P.${key}=Sombrero Alfa`);
  });
});
