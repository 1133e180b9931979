// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { DndContextProps } from "@dnd-kit/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { emptyArts } from "../../model/templates";
import type { ArtEntry, Project } from "../../model/types";
import { loadImage } from "../../packaging/images";
import { useAppStore } from "../../store";
import { bareProject, fakeImage, fakeImageOps } from "../../store/art/testFixtures";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { useTipsStore } from "../layout/tips";
import { ModalContext, type ModalsApi } from "../modals/modalState";
import { ArtPage } from "./ArtPage";

const toast = vi.hoisted(() => ({ error: vi.fn(), success: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger");
vi.mock("../../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("../../packaging/images", async (importOriginal) => {
  const { fakeImageOps } = await import("../../store/art/testFixtures");
  return {
    ...(await importOriginal<typeof import("../../packaging/images")>()),
    loadImage: vi.fn(fakeImageOps.loadImage),
    convertToJpg: vi.fn(fakeImageOps.convertToJpg),
    convertToPng: vi.fn(fakeImageOps.convertToPng),
    downscaleImage: vi.fn(fakeImageOps.downscaleImage),
  };
});
/** The grid's drag context, kept so a test can end a drag as dnd-kit would. */
const dnd = vi.hoisted(() => ({ props: null as DndContextProps | null }));
vi.mock("@dnd-kit/core", async (importOriginal) => {
  const real = await importOriginal<typeof import("@dnd-kit/core")>();
  return {
    ...real,
    DndContext: (props: DndContextProps) => {
      dnd.props = props;
      return <real.DndContext {...props} />;
    },
  };
});

const english = await loadCatalog("en");
const fakeDecode = fakeImageOps.loadImage as unknown as typeof loadImage;
const openImageModal = vi.fn<(src: string, list?: string[]) => void>();
const openSettingsModal = vi.fn();
const scheduleSave = vi.fn();

// jsdom's files cannot be read as a whole; the stand-in decoder reads them.
Blob.prototype.arrayBuffer ??= function (this: Blob) {
  return new Promise<ArrayBuffer>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(this);
  });
};

let harness: Harness;
let urls = 0;
beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  useAppStore.setState({ scheduleSave });
  useTipsStore.setState({ tips: {} });
  // jsdom has no object URLs.
  URL.createObjectURL = vi.fn(() => `blob:art/${++urls}`);
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  vi.mocked(loadImage).mockImplementation(fakeDecode);
  harness.uninstall();
});

const state = () => useAppStore.getState();
const arts = () => state().project!.arts;
const toasts = () => toast.error.mock.calls.map(([text]) => text);
const byId = (id: string) => screen.getByTestId(id);
const drop = (zoneId: string, files: File[]) => fireEvent.drop(byId(`drop-zone-${zoneId}`), { dataTransfer: { files } });

function show(project: Project) {
  state().setProject(project);
  const modals = { openImageModal, openSettingsModal } as unknown as ModalsApi;
  return render(
    <ModalContext.Provider value={modals}>
      <ArtPage />
    </ModalContext.Provider>,
  );
}

/** A stored screenshot named "<name>.jpg" with its display URL "blob:<name>", and its store art. */
function screenshot(name: string, favorite: boolean): [ArtEntry, ArtEntry] {
  const file = fakeImage(`${name}.jpg`, 1920, 1080);
  return [
    { url_blob_path: `blob:${name}`, file, path: "", virtual_path: "", favorite },
    { url_blob_path: `data:${name}`, file: fakeImage(`${name}.jpg`, 800, 450), path: "", virtual_path: "" },
  ];
}

function withScreenshots(marks: boolean[]): Project {
  const pairs = marks.map((favorite, i) => screenshot(`s${i}`, favorite));
  return bareProject(PackType.WORLD, {
    arts: { ...emptyArts(), marketingArts: pairs.map(([shot]) => shot), storeArts: pairs.map(([, store]) => store) },
  });
}

/** The grid as shown, by card id, a favourite marked with "*". */
const shownCards = () =>
  screen.queryAllByTestId(/^screenshot-card-\d+$/).map((card) => `${card.dataset.id}${card.dataset.favorite === "true" ? "*" : ""}`);
/** The store's screenshots the same way, and the store art each one is paired with. */
const storedCards = () => arts().marketingArts.map((entry) => `${entry.url_blob_path}${entry.favorite ? "*" : ""}`);
const storePairs = () => arts().storeArts.map((entry) => entry.url_blob_path.replace("data:", "blob:"));

describe("art page slots", () => {
  it.each([
    [PackType.SKIN, ["keyArt", "partnerArt"], false],
    [PackType.WORLD, ["keyArt", "partnerArt", "packIcon"], true],
    [PackType.TEXTURE_PACK, ["keyArt", "partnerArt", "packIcon"], true],
  ])("a %s project shows the slots %j, screenshots and panorama: %s", (packType, slots, more) => {
    show(bareProject(packType));
    const shown = screen.queryAllByTestId(/^art-slot-/).map((slot) => slot.dataset.testid!.slice(9));
    expect(shown).toEqual(slots);
    expect(screen.queryAllByTestId(/^tip-art\.[a-zA-Z]+$/)).toHaveLength(slots.length);
    expect([!!screen.queryByTestId("art-screenshots"), !!screen.queryByTestId("art-panorama")]).toEqual([more, more]);
  });

  it("turns a dropped file into the slot's image and back into a drop area when deleted", async () => {
    show(bareProject(PackType.WORLD));
    // The drop area ignores letter case; the store gets the file under its own name.
    drop("art-dropzone-keyArt", [fakeImage("KEY.PNG", 1920, 1080, "png")]);
    await waitFor(() => expect(byId("art-slot-keyArt").dataset.filled).toBe("true"));
    expect(arts().keyArt!.file!.name).toBe("KEY.jpg");
    expect((byId("art-image-keyArt") as HTMLImageElement).src).toBe(arts().keyArt!.url_blob_path);
    expect(byId("art-delete-keyArt").textContent).toBe("Delete High Res Key Art");
    expect(scheduleSave).toHaveBeenCalled();

    fireEvent.click(byId("art-delete-keyArt"));
    await waitFor(() => expect(byId("art-slot-keyArt").dataset.filled).toBe("false"));
    expect(arts().keyArt).toBeNull();
    expect(byId("art-select-keyArt").textContent).toBe("Select High Res Key Art");
  });

  it("Select opens the app's own file dialog and takes the chosen picture; a cancelled dialog changes nothing", async () => {
    const chosen = "/home/tester/Pictures/Pack Icon.PNG";
    harness.backend.mkdirs("/home/tester/Pictures");
    harness.backend.writeBytes(chosen, new Uint8Array(await fakeImage("x.png", 256, 256, "png").arrayBuffer()));
    const answers = [null, chosen];
    harness.backend.onCommand("plugin:dialog|open", () => answers.shift() ?? null);
    show(bareProject(PackType.WORLD));
    fireEvent.click(byId("art-select-packIcon"));
    await waitFor(() => expect(answers).toHaveLength(1));
    expect(arts().packIcon).toBeNull();
    // A click on the drop area opens the same dialog.
    fireEvent.click(byId("drop-zone-art-dropzone-packIcon"));
    await waitFor(() => expect(byId("art-slot-packIcon").dataset.filled).toBe("true"));
    expect(arts().packIcon).toMatchObject({ size: "256x256" });
    expect(arts().packIcon!.file!.name).toBe("Pack Icon.jpg");
  });

  it.each([
    ["a key art of the wrong size", "art-dropzone-keyArt", fakeImage("key.jpg", 1920, 1081), "Image must be 1920 x 1080px"],
    ["a 5000 x 450 panorama", "panorama-dropzone", fakeImage("wide.png", 5000, 450, "png"), "Image must be [1000-4000] x 450px"],
    ["a pack icon of 128 x 128", "art-dropzone-packIcon", fakeImage("icon.png", 128, 128, "png"), "Image must be 256 x 256px"],
    [
      "a GIF",
      "art-dropzone-partnerArt",
      new File(["GIF89a"], "anim.gif", { type: "image/gif" }),
      "Only following file formats are acceptable: png, jpg, jpeg, psd",
    ],
  ])("refuses %s with a toast and stays empty", async (_name, zone, file, text) => {
    show(bareProject(PackType.WORLD));
    drop(zone, [file]);
    await waitFor(() => expect(toasts()).toEqual([text]));
    expect(screen.queryByTestId(/^art-busy-/)).toBeNull();
    expect(screen.queryAllByTestId(/^art-image-|^panorama-image$/)).toEqual([]);
  });

  it("shows a tip until it is closed; Show me also opens the settings", () => {
    const view = show(bareProject(PackType.WORLD));
    expect(byId("tip-art.keyart").textContent).toContain("Stowmark will automatically take your high resolution marketing art");
    fireEvent.click(byId("tip-art.keyart-close"));
    fireEvent.click(byId("tip-art.partnerart-show-me"));
    expect(openSettingsModal).toHaveBeenCalledTimes(1);
    view.unmount();
    show(bareProject(PackType.WORLD));
    expect(screen.queryAllByTestId(/^tip-art\.[a-zA-Z]+$/).map((tip) => tip.dataset.testid)).toEqual(["tip-art.packIcon"]);
  });
});

describe("screenshot grid", () => {
  it("refuses an eleventh favourite with a toast; unfavouriting moves the card behind the favourites", () => {
    show(withScreenshots([...Array(10).fill(true), false]));
    const before = storedCards();
    fireEvent.click(byId("screenshot-favorite-10"));
    expect(toasts()).toEqual(["You can only mark 10 screenshots as favorite"]);
    expect(storedCards()).toEqual(before);
    expect(byId("screenshot-favorite-10").textContent).toBe("Favorite");

    expect(byId("screenshot-favorite-2").textContent).toBe("Unfavorite");
    fireEvent.click(byId("screenshot-favorite-2"));
    expect(shownCards().slice(8)).toEqual(["blob:s9*", "blob:s2", "blob:s10"]);
    fireEvent.click(byId("screenshot-favorite-10"));
    expect(shownCards()).toEqual(storedCards());
    expect(shownCards().slice(8)).toEqual(["blob:s9*", "blob:s10*", "blob:s2"]);
    expect(storePairs()).toEqual(storedCards().map((card) => card.replace("*", "")));
  });

  it("a card dropped on another takes its place, in the grid and the store alike", () => {
    show(withScreenshots([true, true, true, false, false]));
    expect(dnd.props!.sensors![0].options).toMatchObject({ activationConstraint: { delay: 150, tolerance: 5 } });
    const end = (from: string, to: string) =>
      act(() => dnd.props!.onDragEnd!({ active: { id: from }, over: { id: to } } as Parameters<NonNullable<DndContextProps["onDragEnd"]>>[0]));

    end("blob:s0", "blob:s2");
    expect(shownCards()).toEqual(["blob:s1*", "blob:s2*", "blob:s0*", "blob:s3", "blob:s4"]);
    // A screenshot dropped among the favourites stops behind them.
    end("blob:s4", "blob:s1");
    expect(shownCards()).toEqual(["blob:s1*", "blob:s2*", "blob:s0*", "blob:s4", "blob:s3"]);
    expect(storedCards()).toEqual(shownCards());
    expect(storePairs()).toEqual(shownCards().map((card) => card.replace("*", "")));
    expect(within(byId("screenshot-card-3")).getByRole("img").getAttribute("alt")).toBe("Marketing Art N°4");
  });

  it("opens the viewer on a clicked picture with every screenshot; Delete drops the card with its store art", async () => {
    show(withScreenshots([true, true, true]));
    fireEvent.click(byId("screenshot-image-1"));
    expect(openImageModal).toHaveBeenCalledWith("blob:s1", ["blob:s0", "blob:s1", "blob:s2"]);

    fireEvent.click(byId("screenshot-delete-1"));
    expect(shownCards()).toEqual(["blob:s0*", "blob:s2*"]);
    await waitFor(() => expect(storedCards()).toEqual(["blob:s0*", "blob:s2*"]));
    expect(storePairs()).toEqual(["blob:s0", "blob:s2"]);
  });

  it("starts with an empty cell, shows a busy card per file of a batch, then the stored cards", async () => {
    show(bareProject(PackType.WORLD));
    expect(byId("screenshot-grid").firstElementChild).toBe(byId("screenshot-empty-cell"));
    const gates: Array<() => void> = [];
    vi.mocked(loadImage).mockImplementation(async (file) => {
      await new Promise<void>((resolve) => gates.push(resolve));
      return fakeDecode(file);
    });
    drop("art-dropzone-marketingArts", [
      fakeImage("a.jpg", 1920, 1080),
      fakeImage("b.jpg", 1280, 720),
      fakeImage("c.jpg", 1920, 1080),
    ]);
    await waitFor(() => expect(screen.getAllByTestId("screenshot-pending")).toHaveLength(3));
    expect(byId("screenshot-upload-busy")).toBeTruthy();
    expect(screen.queryByTestId("screenshot-empty-cell")).toBeNull();
    await waitFor(() => expect(gates.length).toBeGreaterThan(0));
    for (let round = 0; round < 3; round++) {
      await act(async () => {
        gates.splice(0).forEach((release) => release());
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    }
    await waitFor(() => expect(shownCards()).toHaveLength(2));
    expect(screen.queryAllByTestId("screenshot-pending")).toEqual([]);
    expect(toasts()).toEqual(["Image must be 1920 x 1080px"]);
    expect(arts().marketingArts.map((entry) => entry.file!.name)).toEqual(["a.jpg", "c.jpg"]);
    expect(byId("drop-zone-art-dropzone-marketingArts")).toBeTruthy();
  });
});
