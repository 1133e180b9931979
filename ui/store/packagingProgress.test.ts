import { describe, expect, it } from "vitest";
import {
  enterStep,
  type HostProgress,
  PACKAGE_OPERATION,
  spanOf,
  startProgress,
  takeReport,
} from "./packagingProgress";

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
