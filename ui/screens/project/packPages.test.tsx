// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ComponentType } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ImportType, PackType, type ImportTarget } from "../../model/enums";
import { bareProject } from "../../model/projectTestKit";
import { DEFAULT_ADDON_PACK, fromTemplate } from "../../model/templates";
import type { AddonContainer, PackRecord, PackText, Project, WorldContainer } from "../../model/types";
import { useAppStore } from "../../store";
import { freshStore, templateTexture, templateWorld, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { ModalContext, type ModalsApi } from "../modals/modalState";
import { AddonPage } from "./AddonPage";
import { TexturePackPage } from "./TexturePackPage";
import { DynamicWorldPage, WorldPage } from "./WorldPage";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
vi.mock("../../services/logger");

const english = await loadCatalog("en");
const LATEST = "1.21.50";

let harness: Harness;
const openImportModal = vi.fn<(target: ImportTarget) => void>();
const scheduleSave = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  useAppStore.setState({
    minecraftVersions: [LATEST, "1.21.0", "1.20.80"].map((value) => ({ value, label: value })),
    scheduleSave,
    deleteArt: vi.fn(async () => undefined),
  });
});
afterEach(() => harness.uninstall());

const english_ = (packName: string, language = "en_US.lang"): PackText => ({
  packTextLanguage: language,
  packName,
  packDescription: `${packName} description`,
  translations: [],
});

/** The record as an import from a folder leaves it. */
function imported(record: PackRecord, name: string, header: Partial<PackRecord["manifest"]["header"]> = {}): PackRecord {
  return {
    ...record,
    importType: ImportType.FOLDER,
    filePath: `Content/${name}`,
    texts: [english_(name)],
    defaultLangIndex: 0,
    manifest: { ...record.manifest, header: { ...record.manifest.header, uuid: `${name}-uuid`, ...header } },
  };
}

const addonTemplate = () => fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);

/** A world with its behavior and resource packs, all imported. */
function importedWorld(baseGameVersion = [1, 21, 0]): WorldContainer {
  const packs = addonTemplate();
  return {
    world: imported(templateWorld().world!, "Cove", { base_game_version: baseGameVersion }),
    behaviorPack: imported(packs.behaviorPack!, "Cove BP", { version: [1, 0, 0], min_engine_version: [1, 21, 0] }),
    resourcePack: imported(packs.resourcePack!, "Cove RP", { version: [1, 0, 0], min_engine_version: [1, 21, 0] }),
  };
}

function importedAddon(): AddonContainer {
  const packs = addonTemplate();
  return {
    behaviorPack: imported(packs.behaviorPack!, "Mobs BP", { version: [1, 0, 0], min_engine_version: [1, 21, 0] }),
    resourcePack: imported(packs.resourcePack!, "Mobs RP", { version: [1, 0, 0], min_engine_version: [1, 21, 0] }),
  };
}

const project = () => useAppStore.getState().project!;

function show(Page: ComponentType, start: Project) {
  useAppStore.setState({ project: start });
  const modals = { openImportModal } as unknown as ModalsApi;
  render(
    <ModalContext.Provider value={modals}>
      <Page />
    </ModalContext.Provider>,
  );
}

const card = (testId: string) => within(screen.getByTestId(testId));
const type = (field: HTMLElement, text: string) => fireEvent.change(field, { target: { value: text } });
/** Every text field of a card: name, version, minimum engine version, description. */
const fieldsOf = (testId: string) => [...card(testId).getAllByRole("textbox"), ...card(testId).queryAllByRole("combobox")];

describe("world page", () => {
  it("raises an outdated base game version on opening, and carries the world's name to its packs", () => {
    show(WorldPage, bareProject(PackType.WORLD, { worldPack: importedWorld([1, 16, 0]) }));
    expect(project().worldPack!.world!.manifest.header.base_game_version).toEqual([1, 21, 50]);

    type(card("world-pack-card").getByLabelText("Pack Name"), "Forest");

    const { world, behaviorPack, resourcePack } = project().worldPack!;
    expect(world!.texts[0].packName).toBe("Forest");
    expect(behaviorPack!.texts[0].packName).toBe("Forest Behavior Pack");
    expect(resourcePack!.texts[0].packName).toBe("Forest Resource Pack");
    expect(card("behavior-pack-card").getByLabelText("BP Name")).toHaveProperty("value", "Forest Behavior Pack");
    expect(card("resource-pack-card").getByLabelText("RP Name")).toHaveProperty("value", "Forest Resource Pack");
    expect(scheduleSave).toHaveBeenCalled();
  });

  it.each([
    ["world", WorldPage, "worldPack"],
    ["dynamic world", DynamicWorldPage, "dynamicWorldPack"],
  ] as const)("on the %s page, a version typed in parts reaches its own container", (_name, Page, key) => {
    show(Page, bareProject(PackType.WORLD, { [key]: importedWorld() }));
    const version = card("world-pack-card").getByLabelText("Version");

    type(version, "1.2.");
    expect(version).toHaveProperty("value", "1.2.");
    expect(project()[key]!.world!.manifest.header.version).toEqual([1, 2]);
    type(version, "1.2.3");
    type(version, "1.2.3a");
    expect(version).toHaveProperty("value", "1.2.3");
    expect(project()[key]!.world!.manifest.header.version).toEqual([1, 2, 3]);

    const engine = card("behavior-pack-card").getByLabelText("Min Engine Version");
    type(engine, "9.9.9");
    expect(project()[key]!.behaviorPack!.manifest.header.min_engine_version).toEqual([9, 9, 9]);
    expect(card("behavior-pack-card").getByRole("alert").textContent).toBe("Not a valid Minecraft version in the list");
    type(engine, "1.21.0");
    expect(card("behavior-pack-card").queryByRole("alert")).toBeNull();
  });
});

describe("fields wait for their pack", () => {
  it("a fresh world shows three unloaded cards with disabled fields until its world is imported", () => {
    show(WorldPage, bareProject(PackType.WORLD, { worldPack: templateWorld() }));
    for (const id of ["world-pack-card", "behavior-pack-card", "resource-pack-card"]) {
      expect(screen.getByTestId(id).dataset.loaded).toBe("false");
      expect(fieldsOf(id).every((field) => (field as HTMLInputElement).disabled)).toBe(true);
    }
    expect(card("world-pack-card").getByRole("button", { name: "Load World Pack" })).toBeTruthy();

    act(() => useAppStore.setState({ project: bareProject(PackType.WORLD, { worldPack: { world: importedWorld().world } }) }));
    expect(screen.getByTestId("world-pack-card").dataset.loaded).toBe("true");
    expect(fieldsOf("world-pack-card").some((field) => (field as HTMLInputElement).disabled)).toBe(false);
    expect(card("world-pack-card").getByLabelText("Pack Name")).toHaveProperty("value", "Cove");
    expect(fieldsOf("behavior-pack-card").every((field) => (field as HTMLInputElement).disabled)).toBe(true);
  });

  it("a fresh add-on shows both packs unloaded, their empty engine versions already flagged", () => {
    show(AddonPage, bareProject(PackType.ADD_ON, { addonPack: addonTemplate() }));
    for (const id of ["behavior-pack-card", "resource-pack-card"]) {
      expect(fieldsOf(id).every((field) => (field as HTMLInputElement).disabled)).toBe(true);
      expect(card(id).getByRole("alert").textContent).toBe("Invalid version number");
    }
  });

  it("the texture pack's fields open once it is imported", () => {
    show(TexturePackPage, bareProject(PackType.TEXTURE_PACK, { texturePack: templateTexture() }));
    expect(fieldsOf("texture-pack-card").every((field) => (field as HTMLInputElement).disabled)).toBe(true);
    act(() =>
      useAppStore.setState({
        project: bareProject(PackType.TEXTURE_PACK, { texturePack: { ...templateTexture(), importType: ImportType.FILE } }),
      }),
    );
    expect(fieldsOf("texture-pack-card").some((field) => (field as HTMLInputElement).disabled)).toBe(false);
  });
});

describe("load buttons open the import for the page's pack", () => {
  const freshWorld = () => bareProject(PackType.WORLD, { worldPack: templateWorld() });
  const freshDynamic = () => bareProject(PackType.DYNAMIC_WORLD, { dynamicWorldPack: templateWorld() });
  const freshAddon = () => bareProject(PackType.ADD_ON, { addonPack: {} });
  const freshTexture = () => bareProject(PackType.TEXTURE_PACK, { texturePack: templateTexture() });
  it.each([
    ["world", "world-pack-card", "WORLD", WorldPage, freshWorld, "Load World Pack"],
    ["world", "behavior-pack-card", "WORLD", WorldPage, freshWorld, "Load Behavior Pack"],
    ["dynamic world", "world-pack-card", "WORLD", DynamicWorldPage, freshDynamic, "Load World Pack"],
    ["dynamic world", "resource-pack-card", "WORLD", DynamicWorldPage, freshDynamic, "Load Resource Pack"],
    ["add-on", "behavior-pack-card", "ADDON", AddonPage, freshAddon, "Load Behavior Pack"],
    ["add-on", "resource-pack-card", "ADDON", AddonPage, freshAddon, "Load Resource Pack"],
    ["texture", "texture-pack-card", "TEXTURE", TexturePackPage, freshTexture, "Load Texture Pack"],
  ] as const)("%s page, %s: %s", (_page, testId, target, Page, start, label) => {
    show(Page, start());
    fireEvent.click(card(testId).getByRole("button", { name: label }));
    expect(openImportModal).toHaveBeenCalledWith(target);
  });
});

describe("add-on page", () => {
  it("after its resource pack is deleted, editing the behavior pack leaves the resource pack unloaded", async () => {
    show(AddonPage, bareProject(PackType.ADD_ON, { uuid: "addon-project", addonPack: importedAddon() }));
    await act(async () => {
      fireEvent.click(card("resource-pack-card").getByRole("button", { name: "Delete Resource Pack" }));
    });
    expect(project().addonPack!.resourcePack).toBeUndefined();
    expect(card("resource-pack-card").getByRole("button", { name: "Load Resource Pack" })).toBeTruthy();

    type(card("behavior-pack-card").getByLabelText("BP Name"), "Mobs");
    type(card("behavior-pack-card").getByLabelText("Pack Description"), "Made by us");

    const addon = project().addonPack!;
    expect(addon.behaviorPack!.texts[0]).toMatchObject({ packName: "Mobs", packDescription: "Made by us" });
    expect(addon.resourcePack).toBeUndefined();
    expect(screen.getByTestId("resource-pack-card").dataset.loaded).toBe("false");
    expect(fieldsOf("resource-pack-card").every((field) => (field as HTMLInputElement).disabled)).toBe(true);
  });
});

describe("texture pack page", () => {
  it("writes the name and description into every language, and its version into the manifest", () => {
    const texturePack = {
      ...templateTexture(),
      importType: ImportType.FILE,
      texts: [english_("Glow"), english_("Lueur", "fr_FR.lang")],
    };
    show(TexturePackPage, bareProject(PackType.TEXTURE_PACK, { texturePack }));

    type(screen.getByLabelText("Resource Pack Meta"), "Shine");
    type(screen.getByLabelText("Pack Description"), "Bright blocks");
    type(screen.getByLabelText("Version"), "2.0.1");

    const pack = project().texturePack!;
    expect(pack.texts.map((text) => [text.packTextLanguage, text.packName, text.packDescription])).toEqual([
      ["en_US.lang", "Shine", "Bright blocks"],
      ["fr_FR.lang", "Shine", "Bright blocks"],
    ]);
    expect(pack.manifest.header.version).toEqual([2, 0, 1]);
  });

  it("names a pack imported without language files in English", () => {
    show(TexturePackPage, bareProject(PackType.TEXTURE_PACK, { texturePack: { ...templateTexture(), importType: ImportType.FILE, texts: [] } }));
    type(screen.getByLabelText("Resource Pack Meta"), "Shine");
    expect(project().texturePack!.texts).toEqual([
      { packTextLanguage: "en_US.lang", packName: "Shine", packDescription: "", translations: [] },
    ]);
  });
});
