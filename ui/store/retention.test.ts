import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import { initializeApp } from "./startup";
import { DATA, freshStore, settle, writeHostSession } from "./storeTestKit";
import type { Project } from "../model/types";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));

const DAY = 86_400_000;
const NOW = Date.parse("2026-12-15T10:00:00Z");
const PROJECTS = `${DATA}/Projects`;

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();

/** A project folder (with a file inside) last changed `age` ms ago. */
function projectAged(name: string, age: number): void {
  backend.mkdirs(`${PROJECTS}/${name}/out`);
  backend.writeText(`${PROJECTS}/${name}/project.json`, "{}");
  backend.setMtime(`${PROJECTS}/${name}`, NOW - age);
}

const remaining = () => backend.list(PROJECTS).filter((path) => path.split("/").length === PROJECTS.split("/").length + 1);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  ({ backend, uninstall } = freshStore());
  writeHostSession(backend);
});
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe("retention sweep", () => {
  it("removes folders older than the limit and keeps the rest, files and the current project", async () => {
    projectAged("just-over", 5 * DAY + 1);
    projectAged("exactly", 5 * DAY);
    projectAged("recent", DAY);
    projectAged("current", 40 * DAY);
    backend.writeText(`${PROJECTS}/stray.txt`, "x", NOW - 40 * DAY);
    useAppStore.setState({ deleteProjectEveryTime: 5, project: { uuid: "current" } as Project });
    expect(await state().sweepOldProjects()).toEqual(["just-over"]);
    await vi.advanceTimersByTimeAsync(0);
    expect(remaining()).toEqual([`${PROJECTS}/current`, `${PROJECTS}/exactly`, `${PROJECTS}/recent`, `${PROJECTS}/stray.txt`]);
  });

  it.each([
    ["absent", undefined],
    ["zero", 0],
    ["negative", -3],
    ["not finite", Number.POSITIVE_INFINITY],
    ["not a number", "2"],
  ])("removes nothing when the stored retention is %s", async (_name, days) => {
    projectAged("ancient", 400 * DAY);
    useAppStore.setState({ deleteProjectEveryTime: days as number | undefined });
    expect(await state().sweepOldProjects()).toEqual([]);
    expect(remaining()).toEqual([`${PROJECTS}/ancient`]);
  });

  it("at start runs with the stored retention, never with the default first", async () => {
    projectAged("ten-days", 10 * DAY);
    projectAged("old", 31 * DAY);
    backend.writeText(`${DATA}/settings.json`, JSON.stringify({ language: "en", deleteProjectEveryTime: 30 }));
    await settle(initializeApp());
    await vi.advanceTimersByTimeAsync(0);
    expect(remaining()).toEqual([`${PROJECTS}/ten-days`]);
  });

  it("a stored retention that is not a number removes nothing at start", async () => {
    projectAged("old", 31 * DAY);
    backend.writeText(`${DATA}/settings.json`, JSON.stringify({ language: "en", deleteProjectEveryTime: "abc" }));
    await settle(initializeApp());
    await vi.advanceTimersByTimeAsync(0);
    expect(state().deleteProjectEveryTime).toBeUndefined();
    expect(remaining()).toEqual([`${PROJECTS}/old`]);
  });

  it("runs again when the retention changes, and with no projects folder does nothing", async () => {
    expect(await state().sweepOldProjects()).toEqual([]);
    projectAged("two-days", 2 * DAY);
    state().changeDeleteProjectEveryTime(1);
    await settle(new Promise((resolve) => setTimeout(resolve, 600)));
    expect(remaining()).toEqual([]);
  });
});
