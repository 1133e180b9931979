// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../../model/enums";
import { bareProject } from "../../model/projectTestKit";
import { DEFAULT_SKIN_PACK, fromTemplate } from "../../model/templates";
import type { Project, SkinPackRecord } from "../../model/types";
import { getSidebarSteps, getValidationPlan } from "../../packaging/validation";
import { useAppStore, type LogEntry } from "../../store";
import { failingChecks } from "../../store/packagingChecks";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog, translate } from "../../text";
import { PackagePage } from "./PackagePage";
import { GENERAL_MESSAGES, typeMessages } from "./progressMessages";

const track = vi.hoisted(() => vi.fn(async (_name: string, _value: unknown) => undefined));
vi.mock("../../services/analytics", () => ({ useAnalytics: () => ({ track }) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
vi.mock("../../services/logger");

const english = await loadCatalog("en");
const en = (key: string, values?: Record<string, string>) => translate(english, key, values);
const ARCHIVE = "/home/tester/Downloads/CoolSkins.zip";

let harness: Harness;
const state = () => useAppStore.getState();

function skinProject(name = "Cool Skins"): Project {
  const skinPack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
  skinPack.texts[0].packName = name;
  return bareProject(PackType.SKIN, { uuid: "p1", skinPack });
}

interface Outcome {
  archive?: string;
  error?: boolean;
}

/** Stands in for the store's run: the path is chosen at once, the run ends when the test says. */
function scriptRuns() {
  const ends: Array<(outcome: Outcome) => void> = [];
  const packageProject = vi.fn(async () => {
    useAppStore.setState({ packaging: true, packagingError: false });
    const outcome = await new Promise<Outcome>((resolve) => ends.push(resolve));
    if (outcome.error) useAppStore.setState({ packagingError: true });
    if (outcome.archive) useAppStore.setState({ outputZipFile: outcome.archive });
  });
  useAppStore.setState({ packageProject });
  return {
    packageProject,
    end: (outcome: Outcome) => act(async () => ends.shift()!(outcome)),
  };
}

function show() {
  return render(
    <MemoryRouter initialEntries={["/project/package"]}>
      <Routes>
        <Route path="/project/package" element={<PackagePage />} />
        <Route path="/" element={<p data-testid="home-page" />} />
        <Route path="/project/:step" element={<p data-testid="other-step" />} />
      </Routes>
    </MemoryRouter>,
  );
}

const view = () => screen.getByTestId("package-page").dataset.view;
const title = () => screen.getByTestId("package-title").textContent;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
  harness = freshStore();
  state().changeMessages(english);
  state().setProject(skinProject());
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  harness.uninstall();
});

describe("package screen views", () => {
  it("goes idle → running → success only once packageProject has returned, then offers both ways on", async () => {
    const runs = scriptRuns();
    const startFreshProject = vi.fn(async () => undefined);
    useAppStore.setState({ startFreshProject });
    show();
    expect(view()).toBe("idle");
    expect(title()).toBe("LET THE MAGIC BEGIN");
    expect(screen.queryByTestId("package-dots")).toBeNull();

    fireEvent.click(screen.getByTestId("package-start"));
    await advance(0);
    expect(view()).toBe("running");
    expect(title()).toBe("Packaging CoolSkins");
    expect(screen.getByTestId("package-dots")).toBeTruthy();
    expect(screen.queryByTestId("package-start")).toBeNull();

    // The archive is written, but the run has not returned yet.
    act(() => useAppStore.setState({ outputZipFile: ARCHIVE }));
    expect(view()).toBe("running");
    await runs.end({ archive: ARCHIVE });
    expect(view()).toBe("success");
    expect(state().packaging).toBe(false);
    expect(track).toHaveBeenCalledWith("exportedPackagedType", "skin");
    expect(screen.getByTestId("package-success-description").textContent).toBe(
      "Your CoolSkins has been successfully packaged and is ready to use! What would you like to do next?",
    );

    fireEvent.click(screen.getByTestId("package-again"));
    await advance(0);
    expect(runs.packageProject).toHaveBeenCalledTimes(2);
    expect(view()).toBe("running");
    expect(state().outputZipFile).toBeNull();
    await runs.end({ archive: ARCHIVE });
    expect(view()).toBe("success");

    fireEvent.click(screen.getByTestId("package-start-new"));
    await advance(0);
    expect(screen.getByTestId("home-page")).toBeTruthy();
    expect(startFreshProject).toHaveBeenCalledTimes(1);
    expect(state().outputZipFile).toBeNull();
  });

  it("a failed run shows the error without dots, and the flag clears 2 s after the run", async () => {
    const runs = scriptRuns();
    show();
    fireEvent.click(screen.getByTestId("package-start"));
    await advance(0);
    expect(view()).toBe("running");
    await runs.end({ error: true });
    expect(view()).toBe("error");
    expect(screen.queryByTestId("package-dots")).toBeNull();
    expect(screen.getByTestId("package-error").textContent).toBe(en("pack.packagingFailed"));
    expect(track).toHaveBeenCalledWith("exportedPackagedType", "skin");

    await advance(1999);
    expect(state().packagingError).toBe(true);
    await advance(1);
    expect(state().packagingError).toBe(false);
    expect(view()).toBe("idle");
  });

  it("an error of a run started elsewhere drops the archive, keeps the title for 3 s; the timer restarts with the flag and stops with the screen", async () => {
    useAppStore.setState({ outputZipFile: ARCHIVE });
    const first = show();
    expect(view()).toBe("success");
    act(() => useAppStore.setState({ packaging: true, packagingError: true }));
    expect(view()).toBe("error");
    expect(state().outputZipFile).toBeNull();
    expect(title()).toBe("Packaging CoolSkins");
    expect(screen.queryByTestId("package-dots")).toBeNull();
    await advance(2000);
    // The flag goes down and up again: the earlier timer is cancelled.
    act(() => useAppStore.setState({ packagingError: false }));
    act(() => useAppStore.setState({ packagingError: true }));
    await advance(2999);
    expect(view()).toBe("error");
    await advance(1);
    expect(state()).toMatchObject({ packaging: false, packagingError: false });
    expect(view()).toBe("idle");
    first.unmount();

    const { unmount } = show();
    act(() => useAppStore.setState({ packaging: true, packagingError: true }));
    unmount();
    await advance(5000);
    expect(state()).toMatchObject({ packaging: true, packagingError: true });
  });

  it("names a nameless project 'Your Project' on success and leaves a blank after 'Packaging' while running", async () => {
    state().setProject(skinProject(""));
    const runs = scriptRuns();
    show();
    fireEvent.click(screen.getByTestId("package-start"));
    await advance(0);
    expect(title()).toBe("Packaging ");
    await runs.end({ archive: ARCHIVE });
    expect(screen.getByTestId("package-success-description").textContent).toMatch(/^Your Your Project has been/);
  });
});

describe("progress messages", () => {
  it.each([
    [PackType.ADD_ON, "packagingAddonMessages"],
    [PackType.MASHUP, "packagingMashupMessages"],
    [PackType.SKIN, "packagingSkinPackMessages"],
    [PackType.WORLD, "packagingWorldPackMessages"],
    [PackType.WORLD_SKIN, "packagingWorldPackMessages"],
    [PackType.WORLD_TEXTURE, "packagingWorldPackMessages"],
    [PackType.DYNAMIC_WORLD, "packagingWorldPackMessages"],
    [PackType.DYNAMIC_WORLD_SKIN, "packagingWorldPackMessages"],
    [PackType.DYNAMIC_WORLD_TEXTURE, "packagingWorldPackMessages"],
    [PackType.TEXTURE_PACK, "packagingResourcePackMessages"],
    [PackType.TEXTURE_SKIN, "packagingResourcePackMessages"],
    [PackType.NONE, "progressMessages"],
  ])("%s draws from pack.%s", (packType, group) => {
    const list = typeMessages(packType);
    expect(list.length).toBe(group === "progressMessages" ? 31 : 5);
    for (const key of list) {
      expect(key.startsWith(`pack.${group}.`)).toBe(true);
      expect(en(key), key).not.toBe(key);
    }
  });

  it("ticks every 700 ms plus a random share of 800 ms, type lines once the checks pass, then general lines again", async () => {
    const random = vi.spyOn(Math, "random").mockReturnValue(0.5); // 1100 ms, the middle of each list
    useAppStore.setState({ packaging: true });
    show();
    const message = () => screen.getByTestId("package-message").textContent;
    await advance(1099);
    expect(message()).toBe("");
    await advance(1);
    expect(message()).toBe(en(GENERAL_MESSAGES[15]));

    random.mockReturnValue(0); // 700 ms, the first of each list
    act(() => useAppStore.setState({ passedForPackaging: true }));
    await advance(700);
    expect(message()).toBe(en("pack.packagingSkinPackMessages.express_your_style"));
    expect(state().passedForPackaging).toBe(true);
    await advance(1500);
    expect(state().passedForPackaging).toBe(false);
    await advance(700);
    expect(message()).toBe("Packing with love... 💖");
  });
});

describe("checks still failing", () => {
  it("lists every failing check with a link to its step, not just the first", async () => {
    show();
    const items = screen.getAllByTestId("package-check");
    expect(items.map((item) => within(item).getByTestId("package-check-message").textContent)).toEqual([
      "Key Art image not found",
      "You need to add at least 6 skin to the Skin Pack",
    ]);
    expect(items.map((item) => within(item).getByTestId("package-check-link").textContent)).toEqual(["Go to Art", "Go to Skin Pack"]);
    fireEvent.click(within(items[1]).getByTestId("package-check-link"));
    expect(screen.getByTestId("other-step")).toBeTruthy();
  });

  it("matches each check of every pack type's plan with one of the type's own steps", () => {
    for (const packType of Object.values(PackType)) {
      const plan = getValidationPlan(packType);
      if (!plan) continue;
      // Between the home and art steps and the package step.
      expect(plan.checks.length, packType).toBe(getSidebarSteps(packType).title.length - 3);
    }
    // A mash-up's map is checked on the world step, its texture pack on the texture step.
    const mashup = bareProject(PackType.MASHUP, { skinPack: fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK) });
    expect(failingChecks(mashup).map(({ result, step }) => [result.message, step?.route])).toEqual([
      ["pack.errors.keyArtFileNotFound", "/project/art/"],
      ["pack.errors.skinPackNeedsName", "/project/skin-pack/"],
      ["pack.errors.mapPackUndefined", "/project/world/"],
      ["pack.errors.resourcePackUndefined", "/project/texture-pack/"],
    ]);
  });
});

describe("build log panel", () => {
  const entries: LogEntry[] = [
    { type: "INFO", message: "[INFO] [packaging] → start", date: new Date(2026, 0, 2, 10, 4, 5) },
    { type: "ERROR", message: "[ERROR] [zip] → failed\nsecond line", date: new Date(2026, 0, 2, 10, 4, 6) },
    { type: "DEBUG", message: "[DEBUG] trace", date: new Date(2026, 0, 2, 10, 4, 7) },
    { type: "WARN", message: "[WARN] careful", date: new Date(2026, 0, 2, 10, 4, 8) },
  ];

  it("is absent with debug off; with debug on and no entries it has no badge nor buttons", () => {
    useAppStore.setState({ debug: false, outputLogs: entries });
    const { unmount } = show();
    expect(screen.queryByTestId("build-logs")).toBeNull();
    unmount();

    useAppStore.setState({ debug: true, outputLogs: [] });
    show();
    const panel = screen.getByTestId("build-logs");
    expect(panel.textContent).toContain("Build Logs");
    for (const id of ["build-logs-count", "build-logs-copy", "build-logs-clear"]) expect(screen.queryByTestId(id)).toBeNull();
    fireEvent.click(screen.getByTestId("build-logs-toggle"));
    expect(screen.getByTestId("build-logs-entries").children).toHaveLength(0);
    expect(screen.queryByTestId("build-logs-copy-floating")).toBeNull();
  });

  it("shows the entries numbered and coloured by type, copies them in the copy format and clears them", async () => {
    const copied: string[] = [];
    harness.backend.onCommand("plugin:clipboard|write_text", (args) => void copied.push(String(args.text)));
    useAppStore.setState({ debug: true, outputLogs: entries });
    show();
    expect(screen.getByTestId("build-logs-count").textContent).toBe("4");
    expect(screen.queryByTestId("build-logs-entries")).toBeNull();
    expect(screen.getByTestId("build-logs-chevron").dataset.direction).toBe("down");
    fireEvent.click(screen.getByTestId("build-logs-toggle"));
    expect(screen.getByTestId("build-logs-chevron").dataset.direction).toBe("up");

    const rows = screen.getAllByTestId("build-log-row");
    expect(rows.map((row) => row.firstElementChild!.textContent)).toEqual(["00", "01", "02", "03"]);
    expect(rows.map((row) => row.className.match(/text-(red|green|sky)-400/)?.[0] ?? "plain")).toEqual([
      "text-green-400",
      "text-red-400",
      "text-sky-400",
      "plain",
    ]);
    expect(rows[1].children[1].textContent).toBe("[ERROR] [zip] → failed\nsecond line");
    expect(rows[0].lastElementChild!.textContent).toBe(entries[0].date.toLocaleTimeString());

    fireEvent.click(screen.getByTestId("build-logs-copy-floating"));
    await advance(0);
    const day = entries[0].date.toLocaleDateString();
    expect(copied).toEqual([
      [
        `[${day}]INFO: [INFO] [packaging] → start`,
        `[${day}]ERROR: [ERROR] [zip] → failed\nsecond line`,
        `[${day}]DEBUG: [DEBUG] trace`,
        `[${day}]WARN: [WARN] careful`,
      ].join("\n"),
    ]);
    expect(toast.success).toHaveBeenCalledWith("Copied Logs to Clipboard");

    fireEvent.click(screen.getByTestId("build-logs-clear"));
    expect(state().outputLogs).toEqual([]);
    expect(screen.queryByTestId("build-logs-count")).toBeNull();
  });

  it("offers no copying outside the application shell", () => {
    const bridge = window.__STOWMARK__;
    delete window.__STOWMARK__;
    try {
      useAppStore.setState({ debug: true, outputLogs: entries });
      show();
      fireEvent.click(screen.getByTestId("build-logs-toggle"));
      expect(screen.getByTestId("build-logs-clear")).toBeTruthy();
      expect(screen.queryByTestId("build-logs-copy")).toBeNull();
      expect(screen.queryByTestId("build-logs-copy-floating")).toBeNull();
    } finally {
      window.__STOWMARK__ = bridge;
    }
  });
});

describe("success view", () => {
  it("gives the archive's size and opens its folder through the host", async () => {
    harness.backend.mkdirs("/home/tester/Downloads");
    harness.backend.writeBytes(ARCHIVE, new Uint8Array(2_400_000));
    const opened: string[] = [];
    let answer = true;
    harness.backend.onCommand("open_something", (args) => {
      opened.push(String(args.path));
      return answer;
    });
    useAppStore.setState({ outputZipFile: ARCHIVE });
    show();
    expect(view()).toBe("success");
    await advance(0);
    expect(screen.getByTestId("package-archive-name").textContent).toBe("CoolSkins.zip");
    expect(screen.getByTestId("package-archive-size").textContent).toBe("Size: 2.4 MB");

    fireEvent.click(screen.getByTestId("package-open-folder"));
    await advance(0);
    expect(opened).toEqual(["/home/tester/Downloads"]);
    expect(toast.error).not.toHaveBeenCalled();
    answer = false;
    fireEvent.click(screen.getByTestId("package-open-folder"));
    await advance(0);
    expect(toast.error).toHaveBeenCalledWith("The folder could not be opened", expect.objectContaining({ id: "open-archive-folder-error" }));
  });
});
