import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType } from "../model/enums";
import { DEFAULT_SKIN_PACK, fromTemplate } from "../model/templates";
import type { SkinEntry, SkinPackRecord } from "../model/types";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import { bareProject, PROJECT_ID } from "./art/testFixtures";
import { DATA, freshStore } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const SKIN_FOLDER = `${DATA}/Projects/${PROJECT_ID}/out/Content/skin_pack`;
const SKINS_JSON = `${SKIN_FOLDER}/skins.json`;
let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const skinPack = () => state().project!.skinPack!;

function skin(name: string, model: "default" | "slim", price: "paid" | "free" = "paid"): SkinEntry {
  const file_name = `${name}.png`;
  return { name, file_name, file_path: `${SKIN_FOLDER}/${file_name}`, url_blob_path: `blob:${name}`, price, model };
}

function withSkins(...list: SkinEntry[]): void {
  const pack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
  pack.texts[0].packName = "My Heroes";
  pack.skinList = list;
  pack.skinResolution = "64x64";
  pack.texts[0].translations = list.map((entry) => ({ key: entry.name, value: entry.name }));
  pack.texts.push({ packTextLanguage: "fr_FR.lang", packName: "", packDescription: "", translations: [] });
  for (const entry of list) backend.writeText(entry.file_path, "png");
  state().setProject(bareProject(PackType.SKIN, { skinPack: pack }));
  useAppStore.setState({ skin: list[0] });
}

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  backend.mkdirs(SKIN_FOLDER);
});
afterEach(() => uninstall());

describe("skins.json", () => {
  it("lists every skin in order, with the pack's formatted name", async () => {
    withSkins(skin("Red Knight", "default", "free"), skin("Ann", "slim"));
    await state().refreshSkinsJson();
    expect(backend.readText(SKINS_JSON)).toBe(
      JSON.stringify(
        {
          skins: [
            { localization_name: "Red_Knight", geometry: "geometry.humanoid.custom", texture: "custom_Red_Knight.png", type: "free" },
            { localization_name: "Ann", geometry: "geometry.humanoid.customSlim", texture: "customSlim_Ann.png", type: "paid" },
          ],
          serialize_name: "MyHeroes",
          localization_name: "MyHeroes",
        },
        null,
        4,
      ),
    );
  });

  it("leaves the names out without a project name, and shows a failed write", async () => {
    withSkins(skin("Ann", "slim"));
    useAppStore.setState({ project: { ...state().project!, skinPack: { ...skinPack(), texts: [] } } });
    await state().refreshSkinsJson();
    expect(Object.keys(JSON.parse(backend.readText(SKINS_JSON)!))).toEqual(["skins"]);

    backend.fault = (cmd) => (cmd === "plugin:fs|write_file" ? "read-only file system" : undefined);
    await state().refreshSkinsJson();
    expect(toast.error).toHaveBeenCalledWith("Error saving skins.json", { id: "dynamic-world-texture-pack-error", closeButton: true });
  });
});

describe("editing skins", () => {
  it("a changed skin replaces its entry and renames its translation in every text that has one", () => {
    const [a, b] = [skin("Ann", "slim"), skin("Bob", "default")];
    withSkins(a, b);
    state().updateSkin({ ...b, name: " Sir Bob " });
    expect(skinPack().skinList[1].name).toBe(" Sir Bob ");
    expect(skinPack().texts[0].translations[1]).toEqual({ key: "Sir_Bob", value: "Sir Bob" });
    expect(skinPack().texts[1].translations).toEqual([]);
    expect(state().skin.name).toBe(" Sir Bob ");
  });

  it("removing a skin removes its texture, translation and skins.json entry", async () => {
    const [a, b] = [skin("Ann", "slim"), skin("Bob", "default")];
    withSkins(a, b);
    await state().updateSkinFile(a, true);
    expect(skinPack().skinList).toEqual([b]);
    expect(skinPack().texts[0].translations).toEqual([{ key: "Bob", value: "Bob" }]);
    expect(backend.has(a.file_path)).toBe(false);
    expect(JSON.parse(backend.readText(SKINS_JSON)!).skins.map((s: { texture: string }) => s.texture)).toEqual(["custom_Bob.png"]);
    // The removed skin was on show: the first remaining one takes its place.
    expect(state().skin).toBe(b);
  });

  it.each([
    ["the removed one", 0],
    ["the renamed one", 1],
  ])("removing a skin keeps a rename made while its texture was being deleted; on show: %s", async (_case, shown) => {
    const [a, b] = [skin("Ann", "slim"), skin("Bob", "default")];
    withSkins(a, b);
    useAppStore.setState({ skin: [a, b][shown] });
    const removing = state().updateSkinFile(a, true);
    state().updateSkin({ ...b, name: "Sir Bob" });
    await removing;
    expect(skinPack().skinList.map((entry) => entry.name)).toEqual(["Sir Bob"]);
    expect(skinPack().texts[0].translations).toEqual([{ key: "Sir_Bob", value: "Sir Bob" }]);
    expect(JSON.parse(backend.readText(SKINS_JSON)!).skins.map((s: { texture: string }) => s.texture)).toEqual(["custom_Sir_Bob.png"]);
    expect(state().skin.name).toBe("Sir Bob");
  });

  it("removing the only skin leaves an empty list, no resolution and Steve in the viewer", async () => {
    const only = skin("Ann", "slim");
    withSkins(only);
    await state().updateSkinFile(only, true);
    expect(skinPack()).toMatchObject({ skinList: [], skinResolution: null });
    expect(state().skin).toMatchObject({ name: "Steve", model: "default" });
  });

  it("keeps a texture file another skin still names, as lists saved before file names were kept distinct can", async () => {
    const [a, b] = [skin("Knight", "default"), { ...skin("Knight", "slim"), url_blob_path: "blob:twin" }];
    withSkins(a, b);
    await state().updateSkinFile(a, true);
    expect(backend.has(b.file_path)).toBe(true);
  });

  it("showing a skin or switching its price keeps its name in the other languages", () => {
    const [a, b] = [skin("Ann", "slim"), skin("Bob", "default")];
    withSkins(a, b);
    useAppStore.setState({
      project: {
        ...state().project!,
        skinPack: { ...skinPack(), texts: [skinPack().texts[0], { ...skinPack().texts[1], translations: [{ key: "Ann", value: "Anne" }, { key: "Bob", value: "Robert" }] }] },
      },
    });
    state().updateSkin(b);
    state().updateSkin({ ...b, price: "free" });
    expect(skinPack().texts[1].translations[1]).toEqual({ key: "Bob", value: "Robert" });
    state().updateSkin({ ...b, name: "Bobby" });
    expect(skinPack().texts[1].translations[1]).toEqual({ key: "Bobby", value: "Bobby" });
  });

  it("never deletes a texture path that leaves the project's output folder", async () => {
    backend.mkdirs(`${DATA}/Assets`);
    backend.writeText(`${DATA}/Assets/defaultPartnerArt.jpg`, "shared");
    const evil = { ...skin("Eve", "slim"), file_path: "../../../Assets/defaultPartnerArt.jpg" };
    withSkins(skin("Ann", "slim"), { ...skin("Eve", "slim") });
    useAppStore.setState({ project: { ...state().project!, skinPack: { ...skinPack(), skinList: [skinPack().skinList[0], evil] } } });
    await state().updateSkinFile(evil, true);
    expect(backend.readText(`${DATA}/Assets/defaultPartnerArt.jpg`)).toBe("shared");
    expect(skinPack().skinList).toHaveLength(1);
  });
});
