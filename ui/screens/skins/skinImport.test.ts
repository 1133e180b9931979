import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType } from "../../model/enums";
import type { SkinEntry, SkinPackRecord } from "../../model/types";
import { detectSkinType } from "../../packaging/skins";
import type { MemoryBackend } from "../../shell/testing/memoryBackend";
import { useAppStore } from "../../store";
import { bareProject, fakeImage, PROJECT_ID } from "../../store/art/testFixtures";
import { DATA, freshStore, templateSkins } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { importSkinFiles, type SkinImportView } from "./skinImport";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), warning: vi.fn() } }));
vi.mock("../../services/logger");
vi.mock("../../packaging/images", async () => (await import("../../store/art/testFixtures")).fakeImageOps);
vi.mock("../../packaging/skins", async (original) => ({
  ...(await original<typeof import("../../packaging/skins")>()),
  detectSkinType: vi.fn(async () => "Steve"),
}));

const english = await loadCatalog("en");
const SKIN_FOLDER = `${DATA}/Projects/${PROJECT_ID}/out/Content/skin_pack`;

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const pack = () => state().project!.skinPack!;
const names = () => pack().skinList.map((skin) => skin.name);
const png = (name: string) => fakeImage(name, 64, 64, "png");
const errors = () => vi.mocked(toast.error).mock.calls.map(([text]) => text);
const warnings = () => vi.mocked(toast.warning).mock.calls.map(([text]) => text);

function view(): SkinImportView & { shown: string[]; loading: boolean[] } {
  const shown: string[] = [];
  const loading: boolean[] = [];
  return { shown, loading, setLoading: (on) => loading.push(on), preview: async (skin) => void shown.push(skin.name) };
}

/** A skin pack with the given skins listed, each named by its line in both languages. */
function withPack(skins: SkinEntry[] = [], change: Partial<SkinPackRecord> = {}): void {
  const skinPack = templateSkins();
  skinPack.skinList = skins;
  skinPack.texts = ["en_US.lang", "fr_FR.lang"].map((language) => ({
    packTextLanguage: language,
    packName: "Heroes",
    packDescription: "",
    translations: skins.map((skin) => ({ key: skin.name, value: skin.name })),
  }));
  Object.assign(skinPack, change);
  state().setProject(bareProject(PackType.SKIN, { skinPack }));
}

const listed = (name: string, model: SkinEntry["model"] = "default"): SkinEntry => ({
  name,
  model,
  price: "paid",
  file_name: `${name}.png`,
  file_path: `${SKIN_FOLDER}/${name}.png`,
  url_blob_path: `blob:${name}`,
});

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  state().changeMessages(english);
});
afterEach(() => uninstall());

describe("importing skin images", () => {
  it("names each skin after its file, writes it to the pack folder and gives it a line in every language", async () => {
    withPack();
    vi.mocked(detectSkinType).mockResolvedValueOnce("Steve").mockResolvedValueOnce("Alex");
    const shown = view();
    const added = await importSkinFiles([png("custom_Blue_Knight.png"), png("customSlim_Ann_Lee.png")], shown);

    expect(added.map(({ name, model, price, file_name }) => ({ name, model, price, file_name }))).toEqual([
      { name: "Blue Knight", model: "default", price: "paid", file_name: "Blue Knight.png" },
      { name: "Ann Lee", model: "slim", price: "paid", file_name: "Ann Lee.png" },
    ]);
    expect(pack().skinList).toEqual(added);
    expect(pack().skinResolution).toBe("64x64");
    for (const text of pack().texts) {
      expect(text.translations).toEqual([
        { key: "Blue_Knight", value: "Blue Knight" },
        { key: "Ann_Lee", value: "Ann Lee" },
      ]);
    }
    expect(added[0].file_path).toBe(`${SKIN_FOLDER}/Blue Knight.png`);
    expect(backend.has(added[0].file_path) && backend.has(added[1].file_path)).toBe(true);
    // Each new skin is shown in turn; the last one stays current.
    expect(shown.shown).toEqual(["Blue Knight", "Ann Lee"]);
    expect(state().skin).toBe(added[1]);
    expect(shown.loading).toEqual([true, false, false]);
  });

  it.each([
    ["a 64 x 64 skin in a 128 x 128 pack is taken with a warning", "128x128", [[64, 64]], 1, ["Image must be 128x128"]],
    ["a 128 x 128 skin in a 64 x 64 pack is taken with a warning", "64x64", [[128, 128]], 1, ["Image must be 64x64"]],
    ["the first skin sets the resolution the second is held to", null, [[128, 128], [64, 64]], 2, ["Image must be 128x128"]],
    ["a 32 x 32 image is refused", null, [[32, 32]], 0, ["Image must be 64x64"]],
    ["a 64 x 128 image is refused", null, [[64, 128]], 0, ["Image must be 64x64"]],
  ] as const)("%s", async (_case, resolution, sizes, count, toasts) => {
    withPack([], { skinResolution: resolution });
    await importSkinFiles(
      sizes.map(([width, height], i) => fakeImage(`s${i}.png`, width, height, "png")),
      view(),
    );
    expect(pack().skinList).toHaveLength(count);
    expect(pack().skinResolution).toBe(resolution ?? (count ? `${sizes[0][0]}x${sizes[0][1]}` : null));
    expect(errors()).toEqual(toasts);
    expect(vi.mocked(toast.error).mock.calls[0][1]).toEqual({ id: "skin-image-too-small", closeButton: true });
  });

  it("takes an upper-case .PNG, and refuses a JPEG with a toast naming it while importing the rest", async () => {
    withPack();
    const jpeg = fakeImage("Photo.jpg", 64, 64, "jpeg");
    const added = await importSkinFiles([png("KNIGHT.PNG"), jpeg, png("Mage.png")], view());
    expect(added.map((skin) => skin.name)).toEqual(["KNIGHT", "Mage"]);
    expect(added[0].file_name).toBe("KNIGHT.png");
    expect(errors()).toEqual(["Photo.jpg was not imported: skins need transparency, so they must be PNG images"]);
  });

  it("refuses the whole choice when one file is no PNG or JPEG image", async () => {
    withPack();
    const text = new File(["notes"], "notes.txt", { type: "text/plain" });
    expect(await importSkinFiles([png("Knight.png"), text], view())).toEqual([]);
    expect(pack().skinList).toEqual([]);
    expect(errors()).toEqual(["Image must be a .png | .jpg | jpeg file"]);
  });

  it("is not available without a project", async () => {
    expect(await importSkinFiles([png("Knight.png")], view())).toEqual([]);
    expect(vi.mocked(toast.error)).toHaveBeenCalledWith("This feature is not available yet", {
      id: "skin-feature-not-available",
      closeButton: true,
    });
  });
});

describe("skins whose names would share a texture file", () => {
  it.each([
    ["the same name twice", ["Knight.png", "Knight.png"], ["Knight", "Knight 2"]],
    ["names that differ only in left-out characters", ["Knight!.png", "Knight?.png"], ["Knight!", "Knight? 2"]],
    ["names that differ only in letter case", ["knight.png", "KNIGHT.png"], ["knight", "KNIGHT 2"]],
    ["a numbered name that is taken too", ["Knight 2.png", "Knight 2.png"], ["Knight 2", "Knight 3"]],
  ])("%s get distinct names and files, with a toast", async (_case, files, expected) => {
    withPack();
    await importSkinFiles(
      files.map((name) => png(name)),
      view(),
    );
    expect(names()).toEqual(expected);
    const paths = pack().skinList.map((skin) => skin.file_path.toLowerCase());
    expect(new Set(paths).size).toBe(2);
    expect(warnings()).toEqual([
      `"${files[1].replace(".png", "")}" would share its texture file with another skin, so this skin is named "${expected[1]}"`,
    ]);
  });

  it("an import clashing with a listed skin is numbered, and deleting either keeps the other's image", async () => {
    withPack([listed("Knight")]);
    backend.mkdirs(SKIN_FOLDER);
    backend.writeText(`${SKIN_FOLDER}/Knight.png`, "first");
    const [second] = await importSkinFiles([png("Knight.png")], view());
    expect(second.name).toBe("Knight 2");
    expect(backend.readText(`${SKIN_FOLDER}/Knight.png`)).toBe("first");

    await state().updateSkinFile(pack().skinList[0], true);
    expect(backend.has(second.file_path)).toBe(true);
    expect(names()).toEqual(["Knight 2"]);
  });

  it("a new file that would overwrite the working file of a listed skin is numbered", async () => {
    // An imported pack names skins by its texts, not by their files.
    withPack([{ ...listed("Hero"), file_name: "knightskin.png", file_path: `${SKIN_FOLDER}/knightskin.png` }]);
    const [added] = await importSkinFiles([png("knightskin.png")], view());
    expect(added.file_path).toBe(`${SKIN_FOLDER}/knightskin 2.png`);
  });
});
