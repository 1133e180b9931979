// @vitest-environment jsdom
import * as Tooltip from "@radix-ui/react-tooltip";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ImportTarget } from "../../model/enums";
import type { PackAnalysis, Project } from "../../model/types";
import { useAppStore } from "../../store";
import { freshImportState, ImportStatus, type ImportFlags, type ImportState, type ImportStatuses } from "../../store/importState";
import { freshStore, importAnalysis, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { formatByteAmounts, formatPercent } from "./import/progressText";
import { ModalProvider } from "./ModalProvider";
import { useModals } from "./modalState";

const toast = vi.hoisted(() =>
  Object.assign(vi.fn(), { error: vi.fn(), warning: vi.fn(), success: vi.fn(), dismiss: vi.fn(), getToasts: vi.fn(() => []) }),
);
vi.mock("sonner", () => ({ toast }));
vi.mock("../../services/logger", () => ({ debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn(), formatMessage: String, getTime: () => "" }));

// The analysis section's slide measures the page, which jsdom cannot scroll.
window.scrollTo = () => undefined;

const PATH = "/home/tester/Downloads/Castle.mcworld";
const english = await loadCatalog("en");

let harness: Harness;
const importPack = vi.fn();
const openFileOrFolder = vi.fn();
const createProject = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  importPack.mockResolvedValue({ packAnalysis: null, initialAnalyzeResult: null, error: null });
  openFileOrFolder.mockResolvedValue(false);
  createProject.mockResolvedValue(null);
  useAppStore.setState({ importPack, openFileOrFolder, createProject });
});
afterEach(() => harness.uninstall());

function Opener({ target }: { target: ImportTarget }) {
  const { openImportModal } = useModals();
  return (
    <button type="button" data-testid="open-import" onClick={() => openImportModal(target)}>
      open
    </button>
  );
}

function Where() {
  return <output data-testid="where">{useLocation().pathname}</output>;
}

function renderImport(target: ImportTarget = "NORMAL", route = "/") {
  render(
    <MemoryRouter initialEntries={[route]}>
      <Tooltip.Provider>
        <ModalProvider>
          <Opener target={target} />
          <Where />
        </ModalProvider>
      </Tooltip.Provider>
    </MemoryRouter>,
  );
  openDialog();
}

const openDialog = () => fireEvent.click(screen.getByTestId("open-import"));
const dialog = () => screen.queryByTestId("import-modal");
const button = (id: string) => screen.getByTestId(id) as HTMLButtonElement;
const switchOf = (item: string) => screen.getByTestId(`import-switch-${item}`);

type ImportChanges = Partial<Omit<ImportState, "importFlags" | "importStatus">> & {
  importFlags?: Partial<ImportFlags>;
  importStatus?: Partial<ImportStatuses>;
};

/** Puts the import state as a finished analysis of PATH leaves it, with `changes` on top. */
function setImport(analysis: Partial<PackAnalysis> | null, changes: ImportChanges = {}) {
  const base = freshImportState();
  act(() =>
    useAppStore.setState({
      importState: {
        ...base,
        packFilePath: analysis ? PATH : null,
        packAnalysis: analysis ? importAnalysis(analysis) : null,
        ...changes,
        importFlags: { ...base.importFlags, ...changes.importFlags },
        importStatus: { ...base.importStatus, ...changes.importStatus },
      },
    }),
  );
}

const WORLD_WITH_RP_AND_ART = { isWorldPack: true, hasResourcePack: true, hasMarketingArts: true };
const WORLD_FLAGS = { worldPack: true, worldResourcePack: true, arts: true };

describe("ImportModal", () => {
  it.each<[ImportTarget, string]>([
    ["NORMAL", "Import a .zip, .mcworld, .mcaddon file or a project folder containing any compatible pack (Skin, World, Texture, Add-on)."],
    ["WORLD", "Import a world (.mcworld"],
    ["DYNAMIC_WORLD", "Import a dynamic world"],
    ["TEXTURE", "Import a texture pack"],
    ["ADDON", "Import an add-on"],
    ["SKIN", "Import a skin pack"],
  ])("shows the help text of target %s", (target, text) => {
    renderImport(target);
    expect(screen.getByText("Importing Info:")).toBeTruthy();
    expect(screen.getByTestId("import-help").textContent).toContain(text);
  });

  it("lists the found items of the target; only the art switch changes, and not while importing", () => {
    renderImport("NORMAL");
    expect(screen.queryByTestId("import-analysis")).toBeNull();
    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });

    expect(screen.getByTestId("import-selected").textContent).toBe(`Selected: ${PATH}`);
    const rows = screen.getAllByRole("listitem").map((row) => row.dataset.testid);
    expect(rows).toEqual(["import-item-worldPack", "import-item-resourcePack", "import-item-arts"]);
    expect(screen.getByTestId("import-item-worldPack").textContent).toContain("World");

    fireEvent.click(switchOf("worldPack"));
    fireEvent.click(switchOf("resourcePack"));
    expect(useAppStore.getState().importState.importFlags).toMatchObject({ worldPack: true, worldResourcePack: true });
    expect(switchOf("worldPack").getAttribute("aria-checked")).toBe("true");

    fireEvent.click(switchOf("arts"));
    expect(useAppStore.getState().importState.importFlags.arts).toBe(false);
    fireEvent.click(switchOf("arts"));
    expect(useAppStore.getState().importState.importFlags.arts).toBe(true);

    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, importing: true });
    fireEvent.click(switchOf("arts"));
    expect(useAppStore.getState().importState.importFlags.arts).toBe(true);
  });

  it("says why nothing is listed, and shows each item's status once an import runs", () => {
    renderImport("SKIN");
    setImport({ isSkinPack: true }, { importFlags: { skinPack: true } });
    expect(screen.getByTestId("import-items-empty").textContent).toBe("No specific items applicable for this import type.");
    expect(button("import-start").disabled).toBe(true);

    cleanup();
    renderImport("TEXTURE");
    setImport({ isWorldPack: true });
    expect(screen.getByTestId("import-items-empty").textContent).toBe("No compatible content found in the selected file/folder.");

    setImport({ isTexturePack: true }, { importFlags: { texturePack: true } });
    expect(screen.queryByTestId("import-status-texturePack")).toBeNull();
    setImport({ isTexturePack: true }, { importing: true, importStatus: { texturePack: ImportStatus.IMPORTING } });
    expect(screen.getByTestId("import-status-texturePack").dataset.status).toBe("importing");

    cleanup();
    renderImport("NORMAL");
    // The art row stands for both art sets and shows the worse of their statuses.
    setImport(
      { isTexturePack: true, hasStoreArts: true },
      {
        fileLoaded: true,
        importStatus: { texturePack: ImportStatus.IMPORTED, marketingArts: ImportStatus.IMPORTED, storeArts: ImportStatus.ERROR_WHILE_IMPORTING },
      },
    );
    expect(screen.getByTestId("import-status-texturePack").dataset.status).toBe("imported");
    expect(screen.getByTestId("import-status-arts").dataset.status).toBe("error");
  });

  it("enables Import only with a path, an analysis, a listed item's flag on and no import running", () => {
    renderImport("NORMAL");
    const cases: Array<[string, Partial<PackAnalysis> | null, ImportChanges, boolean]> = [
      ["ready", WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS }, true],
      ["only the art flag on", WORLD_WITH_RP_AND_ART, { importFlags: { arts: true } }, true],
      ["nothing chosen", null, { importFlags: WORLD_FLAGS }, false],
      ["no analysis", WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, packAnalysis: null }, false],
      ["every flag off", WORLD_WITH_RP_AND_ART, {}, false],
      ["only flags of items not listed", WORLD_WITH_RP_AND_ART, { importFlags: { addonPack: true, texturePack: true } }, false],
      ["importing", WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, importing: true }, false],
    ];
    for (const [name, analysis, changes, enabled] of cases) {
      setImport(analysis, changes);
      expect(button("import-start").disabled, name).toBe(!enabled);
    }
    expect(button("import-start").textContent).toBe("Importing content");
    expect(button("import-reset").disabled).toBe(true);
    expect(button("import-open-file").disabled).toBe(true);

    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });
    expect(button("import-start").textContent).toBe("Import");
    expect(button("import-reset").disabled).toBe(false);
    setImport(null);
    expect(button("import-reset").disabled).toBe(true);
  });

  it("with a project open, asks first and imports the second time", async () => {
    useAppStore.setState({ project: { uuid: "p", packType: "world" } as unknown as Project });
    renderImport("NORMAL");
    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });

    fireEvent.click(button("import-open-file"));
    expect(toast.warning).toHaveBeenCalledWith("A project was found. Do you want to import a new one?", { id: "project-found" });
    expect(useAppStore.getState().importState.acceptedImport).toBe(true);
    expect(dialog()).toBeNull();
    expect(importPack).not.toHaveBeenCalled();
    expect(openFileOrFolder).not.toHaveBeenCalled();

    openDialog();
    expect(screen.getByTestId("import-selected").textContent).toContain(PATH);
    fireEvent.click(button("import-open-folder"));
    await waitFor(() => expect(dialog()).toBeNull());
    expect(toast.dismiss).toHaveBeenCalledWith("project-found");
    expect(importPack).toHaveBeenCalledWith("NORMAL");
    expect(useAppStore.getState().importState).toEqual(freshImportState());
    expect(screen.getByTestId("where").textContent).toBe("/project/art");
  });

  it("an import error stays in the dialog as a toast; without a project a chosen path imports at once", async () => {
    importPack.mockResolvedValue({ packAnalysis: null, initialAnalyzeResult: null, error: { message: "Failed to import World Pack." } });
    renderImport("WORLD", "/project/world");
    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });
    fireEvent.click(button("import-open-file"));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Failed to import World Pack."));
    expect(importPack).toHaveBeenCalledWith("WORLD");
    expect(dialog()).not.toBeNull();
    expect(useAppStore.getState().importState.packFilePath).toBe(PATH);

    importPack.mockResolvedValue({ packAnalysis: null, initialAnalyzeResult: null, error: null });
    fireEvent.click(button("import-start"));
    await waitFor(() => expect(dialog()).toBeNull());
    expect(screen.getByTestId("where").textContent).toBe("/project/world");
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("choosing a source with auto import %s imports %i times", async (auto, imports) => {
    useAppStore.setState({ autoImportFile: auto });
    openFileOrFolder.mockImplementation(async () => {
      setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });
      return true;
    });
    renderImport("NORMAL");
    fireEvent.click(button("import-open-folder"));
    await waitFor(() => expect(toast.dismiss).toHaveBeenCalledWith("project-found"));
    expect(openFileOrFolder).toHaveBeenCalledWith("NORMAL", true);
    expect(importPack).toHaveBeenCalledTimes(imports);
  });

  it("Escape closes the dialog and resets the import; the reset button discards the project", async () => {
    renderImport("NORMAL");
    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS });
    fireEvent.click(button("import-reset"));
    await waitFor(() => expect(useAppStore.getState().importState.packFilePath).toBeNull());
    expect(createProject).toHaveBeenCalledWith(null);
    expect(toast.dismiss).toHaveBeenCalledWith();
    expect(dialog()).not.toBeNull();

    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, acceptedImport: true });
    fireEvent.keyDown(dialog()!, { key: "Escape" });
    expect(dialog()).toBeNull();
    expect(useAppStore.getState().importState).toEqual(freshImportState());
  });

  it("shows the running import's step, bytes and percentage, indeterminate before the first report", () => {
    renderImport("NORMAL");
    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, importing: true });
    const bar = () => screen.getByRole("progressbar");
    expect(bar().dataset.indeterminate).toBe("true");
    expect(bar().getAttribute("aria-valuenow")).toBeNull();
    expect(screen.getByTestId("import-progress-step").textContent).toBe("Preparing the import…");

    act(() => useAppStore.setState({ importProgress: { operation: "extract", target: "/out", done: 120e6, total: 340e6 } }));
    expect(screen.getByTestId("import-progress-step").textContent).toBe("Extracting files");
    expect(screen.getByTestId("import-progress-bytes").textContent).toBe("120 MB of 340 MB");
    expect(screen.getByTestId("import-progress-percent").textContent).toBe("35%");
    expect(bar().getAttribute("aria-valuenow")).toBe("35");
    expect(bar().dataset.indeterminate).toBeUndefined();

    act(() => useAppStore.setState({ importProgress: { operation: "pack-archive", target: "/p.zip", done: 0, total: 0 } }));
    expect(screen.getByTestId("import-progress-step").textContent).toBe("Writing pack archives");
    expect(bar().dataset.indeterminate).toBe("true");

    setImport(WORLD_WITH_RP_AND_ART, { importFlags: WORLD_FLAGS, fileLoaded: true });
    expect(screen.queryByTestId("import-progress")).toBeNull();
  });

  it("formats byte amounts in the total's unit and never rounds a percentage up to 100", () => {
    expect(formatByteAmounts(512e3, 3.4e9, "en")).toEqual({ done: "0 GB", total: "3.4 GB" });
    expect(formatByteAmounts(1.25e9, 3.4e9, "en")).toEqual({ done: "1.3 GB", total: "3.4 GB" });
    const french = formatByteAmounts(120e6, 340e6, "fr");
    expect(`${french.done} / ${french.total}`.replace(/\s/g, " ")).toBe("120 Mo / 340 Mo");
    expect(formatPercent(0.999, "en")).toBe("99%");
    expect(formatPercent(1, "en")).toBe("100%");
  });
});
