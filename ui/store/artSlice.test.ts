import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType } from "../model/enums";
import { DEFAULT_DYNAMIC_WORLD_PACK, DEFAULT_WORLD_PACK, emptyArts, fromTemplate } from "../model/templates";
import type { Project, SkinPackRecord, WorldContainer } from "../model/types";
import { DEFAULT_SKIN_PACK } from "../model/templates";
import { loadImage } from "../packaging/images";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import type { ArtSlot } from "./artSlice";
import { bareProject, brokenImage, fakeImage, formatOf, PROJECT_ID, uploaded } from "./art/testFixtures";
import { DATA, freshStore } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock("../packaging/images", async (importOriginal) => {
  const { fakeImageOps } = await import("./art/testFixtures");
  return {
    ...(await importOriginal<typeof import("../packaging/images")>()),
    loadImage: vi.fn(fakeImageOps.loadImage),
    convertToJpg: vi.fn(fakeImageOps.convertToJpg),
    convertToPng: vi.fn(fakeImageOps.convertToPng),
    downscaleImage: vi.fn(fakeImageOps.downscaleImage),
  };
});

const OUT = `${DATA}/Projects/${PROJECT_ID}/out`;
let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const arts = () => state().project!.arts;

function withProject(packType: PackType, change: Partial<Project> = {}): void {
  state().setProject(bareProject(packType, change));
}
const worldPack = () => fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  backend.mkdirs(OUT);
});
afterEach(() => uninstall());

describe("single-slot uploads", () => {
  it.each<[ArtSlot, [number, number][], [number, number][], string]>([
    ["keyArt", [[1920, 1080]], [[1920, 1081], [1080, 1920]], "1920 x 1080px"],
    ["partnerArt", [[1920, 1080]], [[1919, 1080]], "1920 x 1080px"],
    ["worldIcon", [[800, 450]], [[801, 450]], "800 x 450px"],
    ["packIcon", [[256, 256], [64, 64]], [[128, 128], [256, 64]], "256 x 256px"],
    ["behaviorPackIcon", [[64, 64], [256, 256]], [[32, 32]], "64 x 64 or 256 x 256px"],
    ["textureIcon", [[256, 256]], [[512, 512]], "64 x 64 or 256 x 256px"],
    ["panorama", [[1000, 450], [4000, 450]], [[999, 450], [4001, 450], [2000, 451]], "[1000-4000] x 450px"],
  ])("%s accepts %j and refuses %j", async (slot, good, bad, correctSize) => {
    withProject(PackType.MASHUP);
    for (const [w, h] of good) {
      expect(await state().onKeyArtFileChange([fakeImage("a.jpg", w, h)], slot, "fileList")).toEqual({ success: true });
      expect(arts()[slot]).toMatchObject({ path: "", virtual_path: "" });
    }
    for (const [w, h] of bad) {
      const result = await state().onKeyArtFileChange({ target: { files: [fakeImage("b.png", w, h, "png")] } }, slot, "form");
      expect(result).toEqual({
        success: false,
        message: "project.views.art.errors.imageDifferentSize",
        correctSize,
        fileName: "b.png",
      });
    }
  });

  it.each([
    ["a PNG key art becomes a JPEG named .jpg", "keyArt", fakeImage("art.PNG", 1920, 1080, "png"), "art.jpg"],
    ["PNG bytes under a .jpg name are re-encoded, the name kept", "keyArt", fakeImage("art.jpg", 1920, 1080, "png"), "art.jpg"],
    ["a .JPEG key art is named .jpg", "keyArt", fakeImage("art.JPEG", 1920, 1080), "art.jpg"],
    ["the world icon keeps its .jpeg name", "worldIcon", fakeImage("icon.jpeg", 800, 450), "icon.jpeg"],
    ["PNG bytes under the world icon's .jpeg name", "worldIcon", fakeImage("icon.jpeg", 800, 450, "png"), "icon.jpeg"],
  ] as const)("%s", async (_name, slot, file, storedName) => {
    withProject(PackType.WORLD);
    expect(await state().onKeyArtFileChange([file], slot, "fileList")).toEqual({ success: true });
    const stored = arts()[slot]!.file!;
    expect([stored.name, await formatOf(stored)]).toEqual([storedName, "jpeg"]);
  });

  it("a .jpg that holds JPEG bytes is stored as it came", async () => {
    withProject(PackType.WORLD);
    const file = fakeImage("art.JPG", 1920, 1080);
    await state().onKeyArtFileChange([file], "keyArt", "fileList");
    expect(arts().keyArt!.file).toBe(file);
  });

  it("a key art makes the world icon of a world, not of a dynamic world", async () => {
    withProject(PackType.WORLD, { worldPack: worldPack() });
    await state().onKeyArtFileChange([fakeImage("k.png", 1920, 1080, "png")], "keyArt", "fileList");
    expect(arts().worldIcon).toMatchObject({ path: "", url_blob_path: expect.stringMatching(/^data:image\/jpeg/) });
    expect(await formatOf(arts().worldIcon!.file)).toBe("jpeg");

    withProject(PackType.DYNAMIC_WORLD, { dynamicWorldPack: fromTemplate<WorldContainer>(DEFAULT_DYNAMIC_WORLD_PACK) });
    await state().onKeyArtFileChange([fakeImage("k.png", 1920, 1080, "png")], "keyArt", "fileList");
    expect(arts().keyArt).not.toBeNull();
    expect(arts().worldIcon).toBeNull();
  });

  it("a 64 x 64 pack icon also fills the pack icons as PNG copies, unless turned off", async () => {
    withProject(PackType.ADD_ON);
    await state().onKeyArtFileChange([fakeImage("icon.png", 64, 64, "png")], "packIcon", "fileList");
    const { packIcon, resourcePackIcon, behaviorPackIcon } = arts();
    expect([packIcon!.size, await formatOf(packIcon!.file), packIcon!.file!.name]).toEqual(["64x64", "jpeg", "icon.jpg"]);
    for (const icon of [resourcePackIcon!, behaviorPackIcon!]) {
      expect([icon.size, await formatOf(icon.file), icon.file!.name]).toEqual(["64x64", "png", "icon.png"]);
    }
    expect(resourcePackIcon!.url_blob_path).not.toBe(behaviorPackIcon!.url_blob_path);

    useAppStore.setState({ autoImportPackIcon: false });
    withProject(PackType.ADD_ON);
    await state().onKeyArtFileChange([fakeImage("icon.png", 256, 256, "png")], "packIcon", "fileList");
    expect(arts().packIcon!.size).toBe("256x256");
    expect(arts().resourcePackIcon).toBeNull();
  });

  it("a transparent PNG behavior pack icon goes through JPEG and is stored as PNG", async () => {
    withProject(PackType.ADD_ON);
    await state().onKeyArtFileChange([fakeImage("bp.png", 256, 256, "png")], "behaviorPackIcon", "fileList");
    expect(await formatOf(arts().behaviorPackIcon!.file)).toBe("png");
    const { convertToJpg } = await import("../packaging/images");
    expect(vi.mocked(convertToJpg)).toHaveBeenCalledTimes(1);
  });

  it("answers instead of rejecting: no file, no project, a file that cannot be converted", async () => {
    expect(await state().onKeyArtFileChange({ target: { files: [] } }, "keyArt", "form")).toEqual({
      success: false,
      message: "project.views.art.errors.noFileFound",
    });
    expect(await state().onKeyArtFileChange([fakeImage("k.jpg", 1920, 1080)], "keyArt", "fileList")).toEqual({
      success: false,
      message: "pack.errors.noPack",
    });
    withProject(PackType.WORLD);
    await expect(state().onKeyArtFileChange([brokenImage("k.png")], "keyArt", "fileList")).resolves.toEqual({
      success: false,
      message: "bw.unknownError",
    });
    expect(arts().keyArt).toBeNull();
  });
});

describe("marketing screenshots", () => {
  const shots = (n: number, start = 0) => Array.from({ length: n }, (_, i) => fakeImage(`shot${start + i}.png`, 1920, 1080, "png"));

  it("a batch of 12 marks the first 10 as favourites and makes a JPEG store art for each", async () => {
    withProject(PackType.WORLD);
    expect(await state().onUploadMultipleArtFiles(shots(12), "marketingArts", "fileList")).toEqual([]);
    expect(arts().marketingArts.map((entry) => entry.favorite)).toEqual([...Array(10).fill(true), false, false]);
    expect(arts().storeArts).toHaveLength(12);
    expect(await formatOf(arts().storeArts[11].file)).toBe("jpeg");
    expect(arts().storeArts[11].file!.name).toBe("shot11.jpg");
  });

  it("counts the project's favourites: with 8 already, 2 more", async () => {
    withProject(PackType.WORLD);
    await state().onUploadMultipleArtFiles(shots(8), "marketingArts", "fileList");
    await state().onUploadMultipleArtFiles(shots(3, 8), "marketingArts", "fileList");
    expect(arts().marketingArts.map((entry) => entry.favorite)).toEqual([...Array(10).fill(true), false]);
  });

  it("refuses other formats and sizes one by one, keeps the rest", async () => {
    withProject(PackType.WORLD);
    const event = {
      target: { files: [fakeImage("a.gif", 1920, 1080), fakeImage("b.PNG", 1280, 720, "png"), ...shots(1)] },
      preventDefault: vi.fn(),
    };
    expect(await state().onUploadMultipleArtFiles(event, "marketingArts", "form")).toEqual([
      { success: false, message: "project.views.art.errors.imageInvalidFormat", fileName: "a.gif" },
      { success: false, message: "project.views.art.errors.imageDifferentSize", correctSize: "1920 x 1080px", fileName: "b.PNG" },
    ]);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(arts().marketingArts).toHaveLength(1);
  });

  it("an undecodable file aborts the whole batch", async () => {
    withProject(PackType.WORLD);
    expect(await state().onUploadMultipleArtFiles([...shots(2), brokenImage("bad.png")], "marketingArts", "fileList")).toEqual([
      { success: false, message: "bw.unknownError" },
    ]);
    expect([arts().marketingArts, arts().storeArts]).toEqual([[], []]);
  });

  it("a key art dropped while a batch converts: both are kept", async () => {
    withProject(PackType.WORLD);
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const real = vi.mocked(loadImage).getMockImplementation()!;
    vi.mocked(loadImage).mockImplementation(async (file) => {
      if ((file as File).name.startsWith("shot")) await gate;
      return real(file);
    });
    const batch = state().onUploadMultipleArtFiles(shots(1), "marketingArts", "fileList");
    await state().onKeyArtFileChange([fakeImage("key.jpg", 1920, 1080)], "keyArt", "fileList");
    release();
    await batch;
    vi.mocked(loadImage).mockImplementation(real);
    expect(arts().keyArt).not.toBeNull();
    expect(arts().marketingArts).toHaveLength(1);
  });

  it("favourites toggle and screenshots move without their store art", () => {
    const list = [uploaded("a.jpg"), uploaded("b.jpg"), uploaded("c.jpg")];
    const store = [uploaded("sa.jpg"), uploaded("sb.jpg"), uploaded("sc.jpg")];
    withProject(PackType.WORLD, { arts: { ...emptyArts(), marketingArts: list, storeArts: store } });
    state().toggleFavouriteMarketingArt(1);
    state().toggleFavouriteMarketingArt(7);
    state().moveArt("marketingArts", 0, 2);
    expect(arts().marketingArts.map((entry) => [entry.file!.name, !!entry.favorite])).toEqual([
      ["b.jpg", true],
      ["c.jpg", false],
      ["a.jpg", false],
    ]);
    expect(arts().storeArts).toEqual(store);
  });
});

describe("deleting art", () => {
  const onDisk = (relative: string) => {
    backend.mkdirs(`${OUT}/${relative.slice(0, relative.lastIndexOf("/"))}`);
    backend.writeText(`${OUT}/${relative}`, "x");
    return relative;
  };

  it("deletes a screenshot with the store art at the same index; an index outside changes nothing", async () => {
    const list = [0, 1, 2, 3].map((i) => uploaded(`m${i}.jpg`, 1920, 1080, { path: onDisk(`Marketing Art/m${i}.jpg`) }));
    const store = [0, 1, 2, 3].map((i) => uploaded(`s${i}.jpg`, 800, 450, { path: onDisk(`Store Art/s${i}.jpg`) }));
    withProject(PackType.WORLD, { arts: { ...emptyArts(), marketingArts: list, storeArts: store } });
    await state().deleteArt("marketingArts", 2);
    expect(arts().marketingArts).toEqual([list[0], list[1], list[3]]);
    expect(arts().storeArts).toEqual([store[0], store[1], store[3]]);
    expect([backend.has(`${OUT}/Marketing Art/m2.jpg`), backend.has(`${OUT}/Store Art/s2.jpg`)]).toEqual([false, false]);
    await state().deleteArt("storeArts", 9);
    expect(arts().storeArts).toHaveLength(3);
  });

  it("a key art goes with its thumbnail and world icon; the default partner art stays on disk", async () => {
    const assets = `${DATA}/Assets/defaultPartnerArt.jpg`;
    backend.mkdirs(`${DATA}/Assets`);
    backend.writeText(assets, "shared");
    const partnerArt = { ...uploaded("defaultPartnerArt.jpg"), path: assets };
    withProject(PackType.WORLD, {
      arts: {
        ...emptyArts(partnerArt),
        keyArt: uploaded("k.jpg", 1920, 1080, { path: onDisk("Store Art/k.jpg") }),
        thumbnail: uploaded("t.jpg", 800, 450, { path: onDisk("Store Art/t.jpg") }),
        worldIcon: uploaded("w.jpeg", 800, 450, { local_path: `${OUT}/${onDisk("Content/world_template/world_icon.jpeg")}` }),
      },
    });
    await state().deleteArt("keyArt");
    expect([arts().keyArt, arts().thumbnail, arts().worldIcon]).toEqual([null, null, null]);
    expect(backend.list(`${OUT}/Store Art`)).toEqual([]);
    expect(backend.has(`${OUT}/Content/world_template/world_icon.jpeg`)).toBe(false);
    await state().deleteArt("partnerArt");
    expect(arts().partnerArt).toBeNull();
    expect(backend.readText(assets)).toBe("shared");
  });

  it("resolves relative paths against the project's output folder and refuses any path that leaves it", async () => {
    withProject(PackType.WORLD);
    backend.mkdirs(`${DATA}/Projects/other/out`);
    backend.writeText(`${DATA}/Projects/other/out/a.jpg`, "other project");
    backend.writeText(`${DATA}/settings.json`, "{}");
    onDisk("Content/keep/file.jpg");
    const refused = [
      "../../other/out/a.jpg",
      "Store Art/../../../../settings.json",
      `${DATA}/settings.json`,
      `${DATA}/Projects/other/out/a.jpg`,
      OUT,
      "Content",
      `${OUT}/Content/`,
    ];
    for (const path of refused) await state().deleteArtFile(path);
    expect(backend.has(`${DATA}/Projects/other/out/a.jpg`)).toBe(true);
    expect(backend.has(`${DATA}/settings.json`)).toBe(true);
    expect(backend.has(`${OUT}/Content/keep/file.jpg`)).toBe(true);
    expect(backend.writes().filter((call) => call.cmd === "plugin:fs|remove")).toEqual([]);

    await state().deleteArtFile(onDisk("Store Art/x.jpg"));
    await state().deleteArtFile(`${OUT}/${onDisk("Marketing Art/y.jpg")}`);
    expect([backend.has(`${OUT}/Store Art/x.jpg`), backend.has(`${OUT}/Marketing Art/y.jpg`)]).toEqual([false, false]);
    // Gone already: not an error.
    expect(await state().deleteArtFile("Store Art/x.jpg")).toBe(true);
  });

  it("removing the world of a world + skin project keeps the project's own art", async () => {
    const full = {
      ...emptyArts(uploaded("p.jpg")),
      keyArt: uploaded("k.jpg"),
      panorama: uploaded("pano.jpg", 2000, 450),
      worldIcon: uploaded("w.jpg", 800, 450),
      packIcon: uploaded("i.jpg", 256, 256),
      marketingArts: [uploaded("m.jpg")],
      storeArts: [uploaded("s.jpg", 800, 450)],
    };
    withProject(PackType.WORLD_SKIN, { arts: full });
    await state().deletePackPropsByType(PackType.WORLD);
    expect(arts()).toMatchObject({ panorama: null, worldIcon: null, marketingArts: [], storeArts: [] });
    expect(arts()).toMatchObject({ keyArt: full.keyArt, partnerArt: full.partnerArt, packIcon: full.packIcon });

    withProject(PackType.SKIN, { arts: full, skinPack: fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK) });
    useAppStore.setState({ editingSkin: { ...state().skin, name: "Edited" }, options: { model: "default", pixelRatio: 2, background: "#fff" } });
    await state().deletePackPropsByType(PackType.SKIN);
    expect(arts()).toMatchObject({ keyArt: null, partnerArt: null, packIcon: null, panorama: full.panorama });
    expect(state()).toMatchObject({ editingSkin: null, skin: { name: "Steve" }, options: { model: "slim", pixelRatio: "match-device", background: "#17181C" } });
  });

  it("resetArtFiles empties the art set and deletes the written files, not the default partner art", async () => {
    const assets = `${DATA}/Assets/defaultPartnerArt.jpg`;
    backend.mkdirs(`${DATA}/Assets`);
    backend.writeText(assets, "shared");
    withProject(PackType.WORLD, {
      arts: {
        ...emptyArts({ ...uploaded("defaultPartnerArt.jpg"), path: assets }),
        panorama: uploaded("pano.jpg", 2000, 450, { path: `${OUT}/${onDisk("Store Art/x_panorama.jpg")}` }),
      },
    });
    expect(await state().resetArtFiles()).toBe(true);
    expect(arts()).toEqual(emptyArts());
    expect([backend.has(`${OUT}/Store Art/x_panorama.jpg`), backend.has(assets)]).toEqual([false, true]);
  });
});

describe("duplicating the default icon", () => {
  it("takes the world icon at 256 x 256 when there is no pack icon", async () => {
    withProject(PackType.WORLD, { arts: { ...emptyArts(), worldIcon: uploaded("w.jpg", 800, 450) } });
    expect(await state().duplicateDefaultIcon("resourcePackIcon")).toEqual({ success: true });
    expect(arts().resourcePackIcon).toMatchObject({ size: "256x256" });
  });

  it("shows an error without any icon", async () => {
    withProject(PackType.WORLD);
    expect(await state().duplicateDefaultIcon("behaviorPackIcon")).toEqual({ success: false });
    expect(toast.error).toHaveBeenCalledWith("No Pack Icon found to duplicate.");
  });
});

describe("writing the art at packaging", () => {
  function packagedWorld(favourites: number, extra: Partial<Project["arts"]> = {}): void {
    const world = worldPack();
    world.world!.texts[0].packName = "Castle of Doom";
    const marketing = Array.from({ length: 6 }, (_, i) => uploaded(`m${i}.jpg`, 1920, 1080, { favorite: i >= 6 - favourites }));
    withProject(PackType.WORLD, {
      worldPack: world,
      arts: {
        ...emptyArts(uploaded("p.jpg")),
        keyArt: uploaded("k.jpg"),
        packIcon: uploaded("i.jpg", 256, 256),
        panorama: uploaded("pano.jpg", 2000, 450),
        marketingArts: marketing,
        storeArts: marketing.map((_, i) => uploaded(`s${i}.jpg`, 800, 450)),
        ...extra,
      },
    });
  }
  const names = () => backend.list(OUT).map((path) => path.slice(OUT.length + 1));

  it("refuses a world with 4 favourites; a skin pack needs none", async () => {
    packagedWorld(4);
    expect(await state().saveAllArts()).toEqual({ success: false, message: "pack.errors.notEnoughFavoriteMarketing" });
    const skins = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
    skins.texts[0].packName = "Heroes";
    withProject(PackType.SKIN, { skinPack: skins, arts: { ...emptyArts(uploaded("p.jpg")), keyArt: uploaded("k.jpg") } });
    expect(await state().saveAllArts()).toEqual({ success: true });
    expect(names()).toEqual([
      "Heroes_PartnerArt.jpg",
      "Marketing Art",
      "Store Art",
      "Store Art/Heroes_MarketingKeyArt.jpg",
      "Store Art/Heroes_Thumbnail_0.jpg",
    ]);
  });

  it("writes every image under its first name, then moves it to its final one", async () => {
    packagedWorld(5);
    const favouriteFirst = arts().marketingArts[1];
    expect(await state().saveAllArts()).toEqual({ success: true });
    expect(names()).toEqual([
      "Marketing Art",
      "Store Art",
      "Store Art/CastleOfDoom_MarketingKeyArt.jpg",
      "Store Art/CastleOfDoom_Thumbnail_0.jpg",
      ...[0, 1, 2, 3, 4, 5].map((i) => `CastleOfDoom_MarketingScreenshot_${i}.jpg`),
      "CastleOfDoom_PartnerArt.jpg",
      "CastleOfDoom_packicon_0.jpg",
      "CastleOfDoom_panorama_0.jpg",
      ...[0, 1, 2, 3, 4, 5].map((i) => `CastleOfDoom_screenshot_${i}.jpg`),
    ].sort());
    // Favourites first: the non-favourite screenshot moved to the end.
    expect(arts().marketingArts[0].file).toBe(favouriteFirst.file);
    expect(arts().marketingArts[5].favorite).toBe(false);
    expect(arts().thumbnail).toMatchObject({ path: `${OUT}/Store Art/CastleOfDoom_Thumbnail_0.jpg`, virtual_path: "" });
    expect(arts().thumbnail!.file!.name).toBe("CastleOfDoom_Thumbnail_0.jpg");
    for (const path of backend.list(OUT).filter((p) => p.endsWith(".jpg"))) expect(await formatOf(backend.readBytes(path))).toBe("jpeg");

    expect(await state().renameArts("Castle")).toEqual({ success: true });
    expect(names()).toEqual([
      "Marketing Art",
      "Marketing Art/Castle_MarketingKeyArt.jpg",
      ...[0, 1, 2, 3, 4, 5].map((i) => `Marketing Art/Castle_MarketingScreenshot_${i}.jpg`),
      "Marketing Art/Castle_PartnerArt.jpg",
      "Store Art",
      "Store Art/Castle_Thumbnail_0.jpg",
      "Store Art/Castle_packicon_0.jpg",
      "Store Art/Castle_panorama.jpg",
      ...[0, 1, 2, 3, 4, 5].map((i) => `Store Art/Castle_screenshot_${i}.jpg`),
    ].sort());
    expect(arts().panorama!.path).toBe(`${OUT}/Store Art/Castle_panorama.jpg`);
  });

  it("reports a failed write or rename instead of success", async () => {
    packagedWorld(5);
    backend.fault = (cmd, args) =>
      cmd === "plugin:fs|write_file" && String(args.path).endsWith("_panorama_0.jpg") ? "disk full" : undefined;
    expect(await state().saveAllArts()).toEqual({ success: false, message: "pack.errors.saveArtsError" });
    expect(arts().panorama!.path).toBe("");
    expect(backend.has(`${OUT}/CastleOfDoom_PartnerArt.jpg`)).toBe(true);

    backend.fault = (cmd) => (cmd === "plugin:fs|rename" ? "busy" : undefined);
    expect(await state().renameArts("Castle")).toEqual({ success: false, message: "pack.errors.saveArtsError" });
  });

  it("refuses to move an imported art path that leaves the output folder", async () => {
    packagedWorld(5, { panorama: uploaded("pano.jpg", 2000, 450, { path: "../../../settings.json" }) });
    backend.writeText(`${DATA}/settings.json`, "{}");
    expect(await state().renameArts("Castle")).toEqual({ success: false, message: "pack.errors.saveArtsError" });
    expect(backend.readText(`${DATA}/settings.json`)).toBe("{}");
  });
});
