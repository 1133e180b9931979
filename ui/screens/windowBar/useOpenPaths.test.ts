import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshImportState } from "../../store/importState";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { openHandedPaths } from "./useOpenPaths";

const toast = vi.hoisted(() => ({ info: vi.fn(), warning: vi.fn(), error: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger", () => ({ debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn(), formatMessage: String, getTime: () => "" }));

const english = await loadCatalog("en");
let harness: Harness;
const openChosenSource = vi.fn();
const resetImport = vi.fn();
const openImportModal = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  openChosenSource.mockResolvedValue(true);
  useAppStore.setState({ openChosenSource, resetImport });
});
afterEach(() => harness.uninstall());

describe("paths handed to the app", () => {
  it("opens the first in the import dialog, analysed as a dialog choice, and names the others", async () => {
    await openHandedPaths(
      [
        { path: "/home/u/Castle.mcworld", isFolder: false },
        { path: "/home/u/packs/Skins/", isFolder: true },
        { path: "/home/u/Tex.mcpack", isFolder: false },
      ],
      { openImportModal },
    );
    expect(resetImport).toHaveBeenCalledOnce();
    expect(openImportModal).toHaveBeenCalledWith("NORMAL");
    expect(openChosenSource).toHaveBeenCalledWith("NORMAL", "/home/u/Castle.mcworld", false);
    expect(toast.info).toHaveBeenCalledWith("Opened Castle.mcworld. Not opened: Skins, Tex.mcpack");
  });

  it("opens a single folder without a toast", async () => {
    await openHandedPaths([{ path: "/home/u/World", isFolder: true }], { openImportModal });
    expect(openChosenSource).toHaveBeenCalledWith("NORMAL", "/home/u/World", true);
    expect(toast.info).not.toHaveBeenCalled();
  });

  it.each([
    ["nothing is handed", [], false],
    ["an import is running", [{ path: "/w/A.mcworld", isFolder: false }], true],
  ])("leaves the dialog alone when %s", async (_case, paths, importing) => {
    useAppStore.setState({ importState: { ...freshImportState(), importing } });
    await openHandedPaths(paths, { openImportModal });
    expect(openImportModal).not.toHaveBeenCalled();
    expect(resetImport).not.toHaveBeenCalled();
    expect(openChosenSource).not.toHaveBeenCalled();
    expect(toast.warning).toHaveBeenCalledTimes(importing ? 1 : 0);
    if (importing) expect(toast.warning).toHaveBeenCalledWith("An import is running; not opened: A.mcworld");
  });
});
