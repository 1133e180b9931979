// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import type { SkinEntry } from "../../model/types";
import { useAppStore } from "../../store";
import { bareProject, fakeImage, PROJECT_ID } from "../../store/art/testFixtures";
import { DATA, freshStore, templateSkins, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { PART_NAMES, type PartName, type PosableModel } from "./skinPose";
import { SkinPackPage } from "./SkinPackPage";
import { createSkinPreview, PreviewUnavailableError, type SkinPreview } from "./skinViewer";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), warning: vi.fn() } }));
vi.mock("../../services/logger");
vi.mock("../../packaging/images", async () => (await import("../../store/art/testFixtures")).fakeImageOps);
vi.mock("../../packaging/skins", async (original) => ({
  ...(await original<typeof import("../../packaging/skins")>()),
  detectSkinType: vi.fn(async () => "Steve"),
}));
vi.mock("./skinViewer", async (original) => ({
  ...(await original<typeof import("./skinViewer")>()),
  createSkinPreview: vi.fn(),
}));

const english = await loadCatalog("en");
const SKIN_FOLDER = `${DATA}/Projects/${PROJECT_ID}/out/Content/skin_pack`;

let harness: Harness;
const state = () => useAppStore.getState();
const listNames = () => state().project!.skinPack!.skinList.map((skin) => skin.name);

/** A preview that records what it was asked to show. */
function fakePreview(): SkinPreview & { loads: string[] } {
  const part = () => ({ position: { x: 0, y: 0 }, rotation: { z: 0 }, innerLayer: { visible: true }, outerLayer: { visible: true } });
  const model: PosableModel = {
    parts: Object.fromEntries(PART_NAMES.map((name) => [name, part()])) as Record<PartName, ReturnType<typeof part>>,
    zoom: 0.9,
    resetCameraPose: vi.fn(),
  };
  const loads: string[] = [];
  return {
    model,
    loads,
    load: vi.fn(async (url: string, skinModel: string) => void loads.push(`${url}|${skinModel}`)),
    setSize: vi.fn(),
    setBackground: vi.fn(),
    dispose: vi.fn(),
  };
}

function skin(name: string, model: SkinEntry["model"] = "default"): SkinEntry {
  return { name, model, price: "paid", file_name: `${name}.png`, file_path: `${SKIN_FOLDER}/${name}.png`, url_blob_path: `blob:${name}` };
}

function open(list: SkinEntry[]) {
  const skinPack = templateSkins();
  skinPack.skinList = list;
  skinPack.skinResolution = list.length ? "64x64" : null;
  skinPack.texts[0] = { ...skinPack.texts[0], packName: "Heroes", translations: list.map((s) => ({ key: s.name, value: s.name })) };
  state().setProject(bareProject(PackType.SKIN, { skinPack }));
  return render(<SkinPackPage />);
}

// jsdom's files cannot be read as a whole; the stand-in decoder and the import read them.
Blob.prototype.arrayBuffer ??= function (this: Blob) {
  return new Promise<ArrayBuffer>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(this);
  });
};

let preview: ReturnType<typeof fakePreview>;
let urls = 0;

beforeEach(() => {
  vi.clearAllMocks();
  // The page's document has no object URLs of its own.
  URL.createObjectURL = vi.fn(() => `blob:skin/${++urls}`);
  URL.revokeObjectURL = vi.fn();
  harness = freshStore();
  harness.backend.mkdirs(SKIN_FOLDER);
  state().changeMessages(english);
  useAppStore.setState({ scheduleSave: vi.fn() });
  preview = fakePreview();
  vi.mocked(createSkinPreview).mockImplementation(() => preview);
});
afterEach(() => {
  cleanup();
  harness.uninstall();
});

const row = (index: number) => screen.getByTestId(`skin-row-${index}`);
const currentRow = () => screen.getAllByRole("option").findIndex((option) => option.getAttribute("aria-selected") === "true");
const key = (name: string, target: Element | Window = window) => act(() => void fireEvent.keyDown(target, { key: name }));

describe("the skin pack page", () => {
  it("opens on the first skin and shows a clicked one in the preview before making it current", async () => {
    open([skin("Ann"), skin("Bob", "slim")]);
    expect(state().skin.name).toBe("Ann");
    await waitFor(() => expect(preview.loads).toEqual(["blob:Ann|default"]));
    expect(within(row(0)).getByTestId("coin-paid")).toBeTruthy();

    fireEvent.click(within(row(1)).getByTestId("skin-name"));
    expect(state().editingSkin?.name).toBe("Bob");
    await waitFor(() => expect(state().skin.name).toBe("Bob"));
    expect(preview.loads).toEqual(["blob:Ann|default", "blob:Bob|slim"]);
    expect(screen.getByTestId<HTMLInputElement>("skin-name-field").value).toBe("Bob");
    expect(screen.getByTestId("skin-model-slim").getAttribute("aria-checked")).toBe("true");
  });

  it("walks the list with the arrows, stopping at its ends", async () => {
    open([skin("Ann"), skin("Bob")]);
    key("ArrowUp");
    key("ArrowDown");
    await waitFor(() => expect(currentRow()).toBe(1));
    key("ArrowDown");
    await waitFor(() => expect(state().skin.name).toBe("Bob"));
    key("ArrowUp");
    await waitFor(() => expect(currentRow()).toBe(0));
  });

  it("Enter turns the current row into a name field; typing renames, Enter again settles a clashing name", async () => {
    open([skin("Knight"), skin("Mage")]);
    key("ArrowDown");
    await waitFor(() => expect(currentRow()).toBe(1));
    key("Enter");
    const field = screen.getByTestId<HTMLInputElement>("skin-rename");
    await waitFor(() => expect(document.activeElement).toBe(field), { timeout: 1000 });
    // The arrows do not walk away from a row being renamed.
    key("ArrowUp", field);
    fireEvent.change(field, { target: { value: "Knight" } });
    expect(listNames()).toEqual(["Knight", "Knight"]);
    key("Enter", field);
    expect(screen.queryByTestId("skin-rename")).toBeNull();
    expect(listNames()).toEqual(["Knight", "Knight 2"]);
    expect(within(row(1)).getByTestId("skin-name").textContent).toBe("Knight 2");
  });

  it("shows the form's problems under its fields", async () => {
    open([skin("Ann")]);
    fireEvent.change(screen.getByTestId("skin-name-field"), { target: { value: "Knight-2" } });
    fireEvent.change(screen.getByTestId("skin-pack-name"), { target: { value: "ab" } });
    fireEvent.change(screen.getByTestId("skin-pack-version"), { target: { value: "1.0" } });
    const alerts = screen.getAllByRole("alert").map((alert) => alert.textContent);
    expect(alerts).toEqual([
      "The name must be 3-30 characters.",
      "Version must be a valid version number [0-9].[0-9].[0-9]",
      "The name cannot be empty or contain numbers.",
    ]);
    expect(state().project!.skinPack!.manifest.header.version).toEqual([1, 0]);
  });

  it("deleting a middle skin selects the one that took its place; the last one leaves Steve, not deletable", async () => {
    open([skin("Ann"), skin("Bob"), skin("Cid")]);
    fireEvent.click(within(row(1)).getByTestId("skin-name"));
    await waitFor(() => expect(state().skin.name).toBe("Bob"));
    fireEvent.click(screen.getByTestId("skin-delete"));
    await waitFor(() => expect(listNames()).toEqual(["Ann", "Cid"]));
    expect(state().skin.name).toBe("Cid");
    await waitFor(() => expect(preview.loads.at(-1)).toBe("blob:Cid|default"));

    cleanup();
    open([skin("Ann")]);
    fireEvent.click(screen.getByTestId("skin-delete"));
    await waitFor(() => expect(state().skin.name).toBe("Steve"));
    expect(screen.getByTestId<HTMLButtonElement>("skin-delete").disabled).toBe(true);
    expect(screen.getByTestId<HTMLInputElement>("skin-name-field").disabled).toBe(true);
    await waitFor(() => expect(preview.loads.at(-1)).toBe("/images/steve_skin.png|default"));
  });

  it("the view toggles pose the preview's model and disable each other", () => {
    open([skin("Ann")]);
    const toggle = (name: string) => screen.getByTestId<HTMLButtonElement>(`skin-toggle-${name}`);
    fireEvent.click(toggle("bodyLayer"));
    expect(preview.model.parts.head.innerLayer.visible).toBe(false);
    expect(toggle("exploded").disabled).toBe(true);
    fireEvent.click(toggle("bodyLayer"));
    fireEvent.click(toggle("exploded"));
    expect(preview.model.parts.head.position.y).toBe(3);
    expect([toggle("tPose").disabled, toggle("bodyLayer").disabled]).toEqual([true, true]);
    fireEvent.click(screen.getByTestId("skin-background-000000"));
    expect(preview.setBackground).toHaveBeenCalledWith("#000000");
  });

  it("images dropped on the list are imported, and the last one is selected", async () => {
    open([skin("Ann")]);
    const files = [fakeImage("custom_Blue_Knight.png", 64, 64, "png"), fakeImage("Red_Mage.png", 64, 64, "png")];
    fireEvent.drop(screen.getByTestId("skin-list-drop"), { dataTransfer: { files, types: ["Files"] } });
    await waitFor(() => expect(listNames()).toEqual(["Ann", "Blue Knight", "Red Mage"]));
    await waitFor(() => expect(state().editingSkin?.name).toBe("Red Mage"));
    expect(currentRow()).toBe(2);
  });

  it("without WebGL it says so in place of the model, and skins can still be chosen", async () => {
    vi.mocked(createSkinPreview).mockImplementation(() => {
      throw new PreviewUnavailableError(new Error("Error creating WebGL context."));
    });
    open([skin("Ann"), skin("Bob")]);
    expect(screen.getByTestId("skin-preview-unavailable").textContent).toContain("needs WebGL");
    fireEvent.click(within(row(1)).getByTestId("skin-name"));
    await waitFor(() => expect(state().skin.name).toBe("Bob"));
    fireEvent.click(screen.getByTestId("skin-toggle-exploded"));
    expect(screen.getByTestId("skin-toggle-exploded").getAttribute("aria-pressed")).toBe("true");
  });
});
