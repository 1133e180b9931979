import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType } from "../../model/enums";
import type { SkinEntry, SkinPrice } from "../../model/types";
import type { MemoryBackend } from "../../shell/testing/memoryBackend";
import { useAppStore } from "../../store";
import { bareProject, PROJECT_ID } from "../../store/art/testFixtures";
import { DATA, freshStore, templateSkins } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import {
  deleteCurrentSkin,
  fillSkinPackDefaults,
  renameCurrentSkin,
  reorderSkins,
  setCurrentSkinModel,
  setCurrentSkinPrice,
  setSkinPackName,
  setSkinPackVersion,
  settleCurrentSkinName,
} from "./skinActions";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), warning: vi.fn() } }));
vi.mock("../../services/logger");

const english = await loadCatalog("en");
const SKIN_FOLDER = `${DATA}/Projects/${PROJECT_ID}/out/Content/skin_pack`;

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const pack = () => state().project!.skinPack!;
const names = () => pack().skinList.map((skin) => skin.name);
const lines = (text: number) => pack().texts[text].translations.map((line) => line.value);

function skin(name: string, price: SkinPrice = "paid", model: SkinEntry["model"] = "default"): SkinEntry {
  return { name, price, model, file_name: `${name}.png`, file_path: `${SKIN_FOLDER}/${name}.png`, url_blob_path: `blob:${name}` };
}

/** A pack of `list` in English and French (each line its name in that language); `current` is shown. */
function withSkins(list: SkinEntry[], current = 0): void {
  const skinPack = templateSkins();
  skinPack.skinList = list;
  skinPack.skinResolution = "64x64";
  skinPack.texts = [
    { packTextLanguage: "en_US.lang", packName: "Heroes", packDescription: "", translations: list.map((s) => ({ key: s.name, value: s.name })) },
    { packTextLanguage: "fr_FR.lang", packName: "Héros", packDescription: "", translations: list.map((s) => ({ key: s.name, value: `${s.name} FR` })) },
  ];
  for (const entry of list) backend.writeText(entry.file_path, entry.name);
  state().setProject(bareProject(PackType.SKIN, { skinPack }));
  useAppStore.setState({ skin: list[current] ?? state().skin });
}

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  backend.mkdirs(SKIN_FOLDER);
  state().changeMessages(english);
  useAppStore.setState({ scheduleSave: vi.fn() });
});
afterEach(() => uninstall());

describe("prices", () => {
  it("a third free skin is refused with a toast and stays paid; two are fine", () => {
    withSkins([skin("Ann", "free"), skin("Bob"), skin("Cid")], 1);
    expect(setCurrentSkinPrice("free")).toBe(true);
    useAppStore.setState({ skin: pack().skinList[2] });
    expect(setCurrentSkinPrice("free")).toBe(false);
    expect(pack().skinList.map((entry) => entry.price)).toEqual(["free", "free", "paid"]);
    expect(toast.error).toHaveBeenCalledWith("You can only have 2 free skins in a Pack.", {
      id: "exceeded-max-free-skins",
      closeButton: true,
    });
  });

  it("the built-in skin has no price to change", () => {
    withSkins([]);
    expect(setCurrentSkinPrice("free")).toBe(false);
    expect(state().skin.price).toBe("paid");
  });
});

describe("deleting the current skin", () => {
  it.each([
    ["a middle skin: the one that took its place", 1, "Cid", ["Ann", "Cid"]],
    ["the last skin: the new last one", 2, "Bob", ["Ann", "Bob"]],
    ["the first skin: the new first one", 0, "Bob", ["Bob", "Cid"]],
  ])("%s becomes current", async (_case, index, next, left) => {
    withSkins([skin("Ann"), skin("Bob"), skin("Cid")], index);
    useAppStore.setState({ editingSkin: pack().skinList[index] });
    const current = await deleteCurrentSkin();
    expect(current?.name).toBe(next);
    expect(state().skin.name).toBe(next);
    expect(state().editingSkin).toBeNull();
    expect(names()).toEqual(left);
    expect(lines(1)).toEqual(left.map((name) => `${name} FR`));
  });

  it("deleting the only skin leaves the built-in Steve, which cannot be deleted", async () => {
    withSkins([skin("Ann")]);
    await deleteCurrentSkin();
    expect(state().skin).toMatchObject({ name: "Steve", model: "default" });
    expect(pack()).toMatchObject({ skinList: [], skinResolution: null });
    expect(await deleteCurrentSkin()).toBeNull();
  });
});

describe("reordering", () => {
  it("moves the skin and its line in every language, and rewrites skins.json", async () => {
    withSkins([skin("Ann"), skin("Bob", "paid", "slim"), skin("Cid")]);
    await reorderSkins(0, 2);
    expect(names()).toEqual(["Bob", "Cid", "Ann"]);
    expect(lines(0)).toEqual(["Bob", "Cid", "Ann"]);
    expect(lines(1)).toEqual(["Bob FR", "Cid FR", "Ann FR"]);
    const written = JSON.parse(backend.readText(`${SKIN_FOLDER}/skins.json`)!);
    expect(written.skins.map((entry: { texture: string }) => entry.texture)).toEqual([
      "customSlim_Bob.png",
      "custom_Cid.png",
      "custom_Ann.png",
    ]);
  });

  it("leaves a language with fewer lines than skins as it is", async () => {
    withSkins([skin("Ann"), skin("Bob")]);
    useAppStore.setState({
      project: { ...state().project!, skinPack: { ...pack(), texts: [pack().texts[0], { ...pack().texts[1], translations: [] }] } },
    });
    await reorderSkins(1, 0);
    expect(lines(0)).toEqual(["Bob", "Ann"]);
    expect(lines(1)).toEqual([]);
  });
});

describe("names and models", () => {
  it("a rename follows the typing; once finished, a name another skin's texture has is numbered", () => {
    withSkins([skin("Knight"), skin("Mage")], 1);
    for (const typed of ["K", "Kn", "Knight"]) renameCurrentSkin(typed);
    expect(names()).toEqual(["Knight", "Knight"]);
    settleCurrentSkinName();
    expect(names()).toEqual(["Knight", "Knight 2"]);
    expect(lines(0)).toEqual(["Knight", "Knight 2"]);
    expect(toast.warning).toHaveBeenCalledTimes(1);
    settleCurrentSkinName();
    expect(toast.warning).toHaveBeenCalledTimes(1);
  });

  it("a slim twin keeps its name until switching to the classic model would share the texture", () => {
    withSkins([skin("Knight"), skin("Knight", "paid", "slim")], 1);
    useAppStore.setState({
      project: { ...state().project!, skinPack: { ...pack(), skinList: [pack().skinList[0], { ...pack().skinList[1], url_blob_path: "blob:twin" }] } },
      skin: { ...pack().skinList[1], url_blob_path: "blob:twin" },
    });
    setCurrentSkinModel("default");
    expect(pack().skinList.map(({ name, model }) => `${name}/${model}`)).toEqual(["Knight/default", "Knight 2/default"]);
  });

  it("the built-in skins keep their names and switch to each other", () => {
    withSkins([]);
    renameCurrentSkin("Bob");
    expect(state().skin.name).toBe("Steve");
    setCurrentSkinModel("slim");
    expect(state().skin).toMatchObject({ name: "Alex", model: "slim" });
    setCurrentSkinModel("default");
    expect(state().skin).toMatchObject({ name: "Steve", model: "default" });
  });
});

describe("the pack's name and version", () => {
  it("the name goes to every language; the version keeps digits, with commas as dots", () => {
    withSkins([]);
    setSkinPackName("Castle Crew");
    expect(pack().texts.map((text) => text.packName)).toEqual(["Castle Crew", "Castle Crew"]);
    setSkinPackVersion("v2,1.0");
    expect(pack().manifest.header.version).toEqual([2, 1, 0]);
  });

  it("an unnamed, unversioned pack gets the form's defaults", () => {
    withSkins([]);
    useAppStore.setState({
      project: {
        ...state().project!,
        skinPack: {
          ...pack(),
          texts: pack().texts.map((text) => ({ ...text, packName: "" })),
          manifest: { ...pack().manifest, header: { ...pack().manifest.header, version: [] } },
        },
      },
    });
    fillSkinPackDefaults();
    expect(pack().texts.map((text) => text.packName)).toEqual(["Default Pack Name", "Default Pack Name"]);
    expect(pack().manifest.header.version).toEqual([1, 0, 0]);
  });
});
