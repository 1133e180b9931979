import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../model/enums";
import { bareProject } from "../model/projectTestKit";
import { DEFAULT_WORLD_PACK, emptyArts, emptyPackAnalysis, fromTemplate } from "../model/templates";
import type { ArtEntry, WorldContainer } from "../model/types";
import { ARCHIVE_PROGRESS_EVENT } from "../shell/commands";
import { useAppStore } from "./appStore";
import {
  enterStep,
  type HostProgress,
  PACKAGE_OPERATION,
  spanOf,
  startProgress,
  takeReport,
  type PackagingProgress,
} from "./packagingProgress";
import { freshStore } from "./storeTestKit";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
vi.mock("../services/logger");
vi.mock("../packaging/validation", async (original) => ({
  ...(await original<typeof import("../packaging/validation")>()),
  checkArtFiles: vi.fn(() => ({ success: true })),
  runValidationPlan: vi.fn(() => ({ success: true })),
}));
vi.mock("../packaging/arts", async (original) => {
  const { NO_CHANGES } = await import("../packaging/projectPatch");
  const done = async () => ({ result: { success: true }, patch: NO_CHANGES });
  return { ...(await original<typeof import("../packaging/arts")>()), saveArtFiles: vi.fn(done), moveArtFiles: vi.fn(done) };
});

const ARCHIVE = "/home/tester/Downloads/Sky.zip";
const report = (operation: HostProgress["operation"], done: number, total: number, target = ARCHIVE): HostProgress => ({
  operation,
  target,
  done,
  total,
});

describe("a run's share of the bar", () => {
  it("gives each pack writer an equal part between the checks and the art", () => {
    const [contentStart] = spanOf({ stage: "content", index: 0, count: 3, kind: "Skin" });
    const [, contentEnd] = spanOf({ stage: "content", index: 2, count: 3, kind: "World" });
    const [middleStart, middleEnd] = spanOf({ stage: "content", index: 1, count: 3, kind: "Texture" });
    expect(contentStart).toBeCloseTo(spanOf({ stage: "checks" })[1]);
    expect(contentEnd).toBeCloseTo(spanOf({ stage: "arts" })[0]);
    expect(middleEnd - middleStart).toBeCloseTo((contentEnd - contentStart) / 3);
    expect(spanOf({ stage: "archive", archivePath: ARCHIVE })[1]).toBe(1);
  });

  it("takes only the reports of the step it is at, and never goes back", () => {
    let progress = enterStep(startProgress(), { stage: "content", index: 0, count: 1, kind: "World" });
    const [start, end] = spanOf(progress.step);
    expect(takeReport(progress, report(PACKAGE_OPERATION, 5, 10))).toBe(progress); // not zipping yet
    expect(takeReport(progress, report("extract", 5, 0))).toBe(progress); // no total: nothing to tell
    progress = takeReport(progress, report("extract", 3, 4, "/out/Content/world_template"));
    expect(progress.fraction).toBeCloseTo(start + (end - start) * 0.75);
    // The next archive of the same writer starts from zero: the bar waits.
    const second = takeReport(progress, report("extract", 1, 4, "/out/Content/behavior_packs/bp"));
    expect(second.fraction).toBe(progress.fraction);
    expect(second.bytes).toEqual({ done: 1, total: 4 });

    progress = enterStep(second, { stage: "archive", archivePath: ARCHIVE });
    expect(takeReport(progress, report(PACKAGE_OPERATION, 5, 10, "/elsewhere.zip"))).toBe(progress);
    expect(takeReport(progress, report(PACKAGE_OPERATION, 10, 10)).fraction).toBe(1);
  });
});

describe("packageProject's progress", () => {
  let harness: ReturnType<typeof freshStore>;
  beforeEach(() => {
    harness = freshStore();
  });
  afterEach(() => harness.uninstall());

  it("moves through the run's steps with the host's archive reports, and ends with the run", async () => {
    const icon = (name: string): ArtEntry => ({ url_blob_path: "", path: `/a/${name}`, virtual_path: "v", file: new File([name], name) });
    const worldPack = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
    worldPack.world!.texts[0].packName = "Sky";
    const arts = { ...emptyArts(), worldIcon: icon("w.jpeg"), resourcePackIcon: icon("r.png"), behaviorPackIcon: icon("b.png") };
    useAppStore.getState().setProject(
      bareProject(PackType.WORLD, { uuid: "11111111-2222-4333-8444-555555555555", arts, worldPack, packAnalysis: emptyPackAnalysis() }),
    );
    harness.backend.onCommand("plugin:dialog|save", () => ARCHIVE);
    harness.backend.onCommand("bring_to_front", () => null);
    harness.backend.onCommand("decompress_zip_file", () => true);
    harness.backend.onCommand("package_pack", () => {
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(PACKAGE_OPERATION, 30, 120, "/other.zip"));
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(PACKAGE_OPERATION, 60, 120));
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(PACKAGE_OPERATION, 120, 120));
      return true;
    });
    const seen: PackagingProgress[] = [];
    const stop = useAppStore.subscribe((state, before) => {
      if (state.packagingProgress && state.packagingProgress !== before.packagingProgress) seen.push(state.packagingProgress);
    });
    await useAppStore.getState().packageProject();
    stop();

    expect(useAppStore.getState().outputZipFile).toBe(ARCHIVE);
    expect(useAppStore.getState().packagingProgress).toBeNull();
    expect([...new Set(seen.map(({ step }) => step.stage))]).toEqual(["checks", "content", "arts", "archive"]);
    expect(seen.find(({ step }) => step.stage === "content")?.step).toEqual({ stage: "content", index: 0, count: 1, kind: "World" });
    const fractions = seen.map(({ fraction }) => fraction);
    expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
    const zipping = seen.filter(({ step }) => step.stage === "archive");
    const [start] = spanOf({ stage: "archive", archivePath: ARCHIVE });
    expect(zipping.map(({ fraction, bytes }) => [fraction, bytes?.done ?? null])).toEqual([
      [start, null],
      [start + (1 - start) / 2, 60],
      [1, 120],
    ]);
  });
});
