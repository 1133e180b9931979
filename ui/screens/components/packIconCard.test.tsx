// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { bareProject } from "../../model/projectTestKit";
import { DEFAULT_ADDON_PACK, fromTemplate } from "../../model/templates";
import type { ActionResult } from "../../model/results";
import type { AddonContainer, ArtEntry, Project, WorldContainer } from "../../model/types";
import { useAppStore } from "../../store";
import { freshStore, templateWorld, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { PackIconCard } from "./PackIconCard";
import { isPackIconCardEnabled, type IconPanelType, type PackIconType } from "./packIconRules";

const toast = vi.hoisted(() => ({ error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger");

const english = await loadCatalog("en");

/** A world container whose world, when `uuid` is given, was imported, with the given packs. */
function world(uuid: string | null, packs: Partial<WorldContainer> = {}): WorldContainer {
  const container = templateWorld();
  if (uuid !== null) container.world!.manifest.header.uuid = uuid;
  return { ...container, ...packs };
}

const addonPacks = () => fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
const withoutMinEngine = () => {
  const pack = addonPacks().resourcePack!;
  delete pack.manifest.header.min_engine_version;
  return pack;
};
const entry = (change: Partial<ArtEntry> = {}): ArtEntry => ({ url_blob_path: "blob:icon", path: "", virtual_path: "", ...change });

let harness: Harness;
const onKeyArtFileChange = vi.fn<(...args: unknown[]) => Promise<ActionResult>>();
const deleteArt = vi.fn(async () => undefined);
const duplicateDefaultIcon = vi.fn(async () => ({ success: true }));

function setProject(project: Project) {
  useAppStore.setState({ project, onKeyArtFileChange, deleteArt, duplicateDefaultIcon });
}

beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  setProject(bareProject(PackType.WORLD, { worldPack: world("w-1", { resourcePack: addonPacks().resourcePack }) }));
});
afterEach(() => harness.uninstall());

describe("when an icon card takes an icon", () => {
  it("follows its pack", () => {
    const project = (packType: PackType, worldPack: WorldContainer) => bareProject(packType, { worldPack });
    const cases: Array<[string, Project, PackIconType, IconPanelType, boolean]> = [
      ["template world", project(PackType.WORLD, world(null)), "worldIcon", "WORLD", false],
      ["imported world", project(PackType.WORLD, world("w-1")), "worldIcon", "WORLD", true],
      ["world reset away", project(PackType.WORLD, {}), "worldIcon", "WORLD", false],
      ["dynamic panel reads the dynamic world", project(PackType.WORLD, world("w-1")), "worldIcon", "DYNAMIC_WORLD", false],
      ["no behavior pack", project(PackType.WORLD, world("w-1")), "behaviorPackIcon", "WORLD", false],
      ["behavior pack with an empty min engine version", project(PackType.WORLD, world("w-1", { behaviorPack: addonPacks().behaviorPack })), "behaviorPackIcon", "WORLD", true],
      ["world's resource pack without min engine version", project(PackType.WORLD, world("w-1", { resourcePack: withoutMinEngine() })), "resourcePackIcon", "WORLD", false],
      ["world's resource pack with one", project(PackType.WORLD, world("w-1", { resourcePack: addonPacks().resourcePack })), "resourcePackIcon", "WORLD", true],
      ["combined type takes a resource pack icon always", project(PackType.WORLD_SKIN, world(null)), "resourcePackIcon", "WORLD", true],
      ["add-on panel always", bareProject(PackType.ADD_ON), "behaviorPackIcon", "ADDON", true],
      ["texture page always", bareProject(PackType.TEXTURE_PACK), "textureIcon", "TEXTURE", true],
    ];
    for (const [name, p, icon, panel, enabled] of cases) {
      expect(isPackIconCardEnabled(p, icon, panel), name).toBe(enabled);
    }
  });
});

describe("PackIconCard", () => {
  it("uploads through the art store with a spinner, and shows its refusal with the size filled in", async () => {
    let answer: (result: ActionResult) => void = () => undefined;
    onKeyArtFileChange.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    render(<PackIconCard iconType="resourcePackIcon" art={null} panelType="WORLD" />);
    const icon = new File(["x"], "icon.png", { type: "image/png" });
    fireEvent.drop(screen.getByTestId("drop-zone-pack-icon-resourcePackIcon"), { dataTransfer: { files: [icon] } });
    await waitFor(() => expect(screen.queryByTestId("resourcePackIcon-uploading")).not.toBeNull());
    expect(onKeyArtFileChange).toHaveBeenCalledWith([icon], "resourcePackIcon", "fileList");

    const message = "project.views.art.errors.imageDifferentSize";
    await act(async () => answer({ success: false, message, correctSize: "256 x 256px", fileName: "icon.png" }));
    expect(toast.error).toHaveBeenCalledWith("Image must be 256 x 256px", { id: message, closeButton: true });
    expect(screen.queryByTestId("resourcePackIcon-uploading")).toBeNull();
  });

  it("while its pack is missing: half transparent, buttons off, drops ignored", async () => {
    setProject(bareProject(PackType.WORLD, { worldPack: world(null) }));
    render(<PackIconCard iconType="worldIcon" art={null} panelType="WORLD" isDefault />);
    const load = screen.getByTestId("worldIcon-load") as HTMLButtonElement;
    expect(load.disabled).toBe(true);
    expect(load.textContent).toBe("Load Pack Icon");
    const zone = screen.getByTestId("drop-zone-pack-icon-worldIcon");
    expect(zone.parentElement?.className).toContain("opacity-50");
    fireEvent.drop(zone, { dataTransfer: { files: [new File(["x"], "a.png", { type: "image/png" })] } });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onKeyArtFileChange).not.toHaveBeenCalled();
  });

  it("Load Pack Icon opens the card's own chooser", () => {
    render(<PackIconCard iconType="worldIcon" art={null} panelType="WORLD" isDefault />);
    const opened = vi.spyOn(document.getElementById("pack-icon-worldIcon") as HTMLInputElement, "click");
    fireEvent.click(screen.getByTestId("worldIcon-load"));
    expect(opened).toHaveBeenCalledOnce();
  });

  it("shows the icon, not draggable, and deletes it", () => {
    render(<PackIconCard iconType="worldIcon" art={entry({ virtual_path: "asset://icon.jpeg" })} panelType="WORLD" isDefault />);
    const image = screen.getByTestId("worldIcon-image") as HTMLImageElement;
    expect([image.getAttribute("src"), image.draggable]).toEqual(["blob:icon", false]);
    const remove = screen.getByTestId("worldIcon-delete");
    expect(remove.textContent).toBe("Delete Pack Icon");
    fireEvent.click(remove);
    expect(deleteArt).toHaveBeenCalledWith("worldIcon");
  });

  it("an entry without any image address shows an empty tile, never a broken image", () => {
    const { rerender } = render(<PackIconCard iconType="worldIcon" art={entry({ url_blob_path: "", virtual_path: "asset://w.jpeg" })} panelType="WORLD" />);
    expect(screen.getByTestId("worldIcon-image").getAttribute("src")).toBe("asset://w.jpeg");
    rerender(<PackIconCard iconType="worldIcon" art={entry({ url_blob_path: "" })} panelType="WORLD" />);
    expect(screen.queryByTestId("worldIcon-image")).toBeNull();
    expect(screen.getByTestId("worldIcon-placeholder")).toBeTruthy();
  });

  it("offers Duplicate Default on the other cards once the project has a world icon", () => {
    const { rerender } = render(<PackIconCard iconType="resourcePackIcon" art={null} panelType="WORLD" />);
    expect(screen.queryByTestId("resourcePackIcon-duplicate")).toBeNull();

    const project = useAppStore.getState().project!;
    act(() => setProject({ ...project, arts: { ...project.arts, worldIcon: entry() } }));
    fireEvent.click(screen.getByTestId("resourcePackIcon-duplicate"));
    expect(duplicateDefaultIcon).toHaveBeenCalledWith("resourcePackIcon");

    rerender(<PackIconCard iconType="worldIcon" art={entry()} panelType="WORLD" isDefault />);
    expect(screen.queryByTestId("worldIcon-duplicate")).toBeNull();
  });
});
