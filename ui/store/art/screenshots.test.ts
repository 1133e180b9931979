import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { DEFAULT_WORLD_PACK, fromTemplate } from "../../model/templates";
import type { WorldContainer } from "../../model/types";
import { loadImage } from "../../packaging/images";
import { useAppStore } from "../appStore";
import type { UploadProgress } from "../artSlice";
import { DATA, freshStore } from "../storeTestKit";
import { bareProject, brokenImage, fakeImage, fakeImageOps, PROJECT_ID } from "./testFixtures";

vi.mock("../../services/logger");
vi.mock("../../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock("../../packaging/images", async (importOriginal) => {
  const { fakeImageOps } = await import("./testFixtures");
  return {
    ...(await importOriginal<typeof import("../../packaging/images")>()),
    loadImage: vi.fn(fakeImageOps.loadImage),
    convertToJpg: vi.fn(fakeImageOps.convertToJpg),
    convertToPng: vi.fn(fakeImageOps.convertToPng),
    downscaleImage: vi.fn(fakeImageOps.downscaleImage),
  };
});

/** The stand-in decoder, typed as the real one. */
const fakeDecode = fakeImageOps.loadImage as unknown as typeof loadImage;
const OUT = `${DATA}/Projects/${PROJECT_ID}/out`;
const state = () => useAppStore.getState();
const arts = () => state().project!.arts;
const shots = (n: number, start = 0) => Array.from({ length: n }, (_, i) => fakeImage(`s${start + i}.jpg`, 1920, 1080));
/** The screenshots by number, a favourite marked with "*". */
const grid = () => arts().marketingArts.map((entry) => `${entry.file!.name.slice(1, -4)}${entry.favorite ? "*" : ""}`);
/** The screenshot each store art was drawn from. */
const storeSources = () => arts().storeArts.map((entry) => entry.file!.name.slice(1, -4));

let uninstall: () => void;
beforeEach(() => {
  vi.clearAllMocks();
  const harness = freshStore();
  harness.backend.mkdirs(OUT);
  uninstall = harness.uninstall;
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.mocked(loadImage).mockImplementation(fakeDecode);
  uninstall();
});

describe("screenshot order on the art screen", () => {
  it("keeps favourites first and each store art with its screenshot, through packaging's names", async () => {
    const world = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    world.world!.texts[0].packName = "Reef";
    state().setProject(bareProject(PackType.WORLD, { worldPack: world }));
    await state().onUploadMultipleArtFiles(shots(12), "marketingArts", "fileList");
    expect(grid()).toEqual(["0*", "1*", "2*", "3*", "4*", "5*", "6*", "7*", "8*", "9*", "10", "11"]);

    state().toggleFavouriteScreenshot(2); // unfavourited: leads the others
    state().toggleFavouriteScreenshot(11); // favourited: joins the end of the favourites
    state().toggleFavouriteScreenshot(10); // an eleventh favourite is refused
    expect(grid()).toEqual(["0*", "1*", "3*", "4*", "5*", "6*", "7*", "8*", "9*", "11*", "2", "10"]);
    state().moveScreenshot(0, 5);
    state().moveScreenshot(11, 0); // a screenshot dragged in front of the favourites stops at their end
    await state().deleteArt("marketingArts", 3);
    const expected = ["1*", "3*", "4*", "6*", "0*", "7*", "8*", "9*", "11*", "10", "2"];
    expect(grid()).toEqual(expected);
    expect(storeSources()).toEqual(expected.map((name) => name.replace("*", "")));

    // Packaging writes screenshot i and store art i from the same picture, and keeps the order.
    expect(await state().saveAllArts()).toEqual({ success: true });
    expect(await state().renameArts("Reef")).toEqual({ success: true });
    expect(grid()).toEqual(expected);
    arts().marketingArts.forEach((shot, i) => {
      expect(shot.path).toBe(`${OUT}/Marketing Art/Reef_MarketingScreenshot_${i}.jpg`);
      expect(arts().storeArts[i].path).toBe(`${OUT}/Store Art/Reef_screenshot_${i}.jpg`);
    });
  });

  it("moves store arts that have no screenshot last, and ignores indexes outside the list", () => {
    const [a, b, c] = shots(3).map((file) => ({ url_blob_path: file.name, file, path: "", virtual_path: "" }));
    const extra = { ...c, url_blob_path: "extra" };
    state().setProject(
      bareProject(PackType.WORLD, {
        arts: { ...bareProject(PackType.WORLD).arts, marketingArts: [a, b], storeArts: [a, b, extra] },
      }),
    );
    state().moveScreenshot(1, 0);
    state().moveScreenshot(5, 0);
    state().toggleFavouriteScreenshot(9);
    expect(arts().marketingArts).toEqual([b, a]);
    expect(arts().storeArts).toEqual([b, a, extra]);
  });
});

describe("converting a batch", () => {
  /** Holds every decode until released, counting how many are waiting at once. */
  function gatedDecoding() {
    const real = fakeDecode;
    let waiting = 0;
    let most = 0;
    const gates: Array<() => void> = [];
    vi.mocked(loadImage).mockImplementation(async (file) => {
      most = Math.max(most, ++waiting);
      await new Promise<void>((resolve) => gates.push(resolve));
      waiting -= 1;
      return real(file);
    });
    return {
      most: () => most,
      /** Releases the decodes waiting now, and those that start meanwhile, until none is left. */
      async drain() {
        for (let round = 0; round < 50; round++) {
          await new Promise((resolve) => setTimeout(resolve, 0));
          gates.splice(0).forEach((release) => release());
        }
      },
    };
  }

  it("converts no more files at once than the machine has cores, and reports each file", async () => {
    vi.stubGlobal("navigator", { hardwareConcurrency: 3 });
    state().setProject(bareProject(PackType.WORLD));
    const decoding = gatedDecoding();
    const heard: string[] = [];
    const progress: UploadProgress = {
      started: (i) => heard.push(`start ${i}`),
      converted: (i, preview) => heard.push(`ready ${i} ${preview.startsWith("blob:")}`),
      refused: (i) => heard.push(`refused ${i}`),
    };
    const files = [...shots(8), fakeImage("small.jpg", 800, 600)];
    const batch = state().onUploadMultipleArtFiles(files, "marketingArts", "fileList", progress);
    await decoding.drain();
    expect(await batch).toHaveLength(1);

    expect(decoding.most()).toBe(3);
    expect(heard.filter((line) => line.startsWith("start"))).toEqual(files.map((_, i) => `start ${i}`));
    expect(heard.filter((line) => !line.startsWith("start")).sort()).toEqual(
      [...files.slice(0, 8).map((_, i) => `ready ${i} true`), "refused 8"].sort(),
    );
    // Stored in the order the files came, whatever order they finished in.
    expect(grid()).toEqual(["0*", "1*", "2*", "3*", "4*", "5*", "6*", "7*"]);
  });

  it("gives up the whole batch on an undecodable file and starts nothing after it", async () => {
    vi.stubGlobal("navigator", { hardwareConcurrency: 2 });
    state().setProject(bareProject(PackType.WORLD));
    const revoke = vi.spyOn(URL, "revokeObjectURL");
    const started: number[] = [];
    const files = [...shots(1), brokenImage("bad.jpg"), ...shots(4, 1)];
    const result = await state().onUploadMultipleArtFiles(files, "marketingArts", "fileList", {
      started: (i) => started.push(i),
    });
    expect(result).toEqual([{ success: false, message: "bw.unknownError" }]);
    expect(started.length).toBeLessThan(files.length);
    expect([arts().marketingArts, arts().storeArts]).toEqual([[], []]);
    expect(revoke).toHaveBeenCalled();
  });
});
