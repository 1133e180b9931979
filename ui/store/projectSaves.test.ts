import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PackType } from "../model/enums";
import { bareProject } from "../model/projectTestKit";
import type { Project } from "../model/types";
import { closeRequest } from "../screens/windowBar/shellActions";
import { useAppStore } from "./appStore";
import { createCoalescedSaver, SAVE_DELAY_MS } from "./projectSaves";
import { DATA, eachTestWithSessionStore, templateWorld } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("sonner", () => ({ toast: { error: vi.fn(), info: vi.fn(), success: vi.fn() } }));

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A save that records its runs and finishes when the test says so. */
function manualSave() {
  const runs: Array<{ finish: () => void; fail: (err: unknown) => void }> = [];
  let running = 0;
  let overlapped = false;
  const save = vi.fn(
    () =>
      new Promise<void>((resolve, reject) => {
        running += 1;
        if (running > 1) overlapped = true;
        const end = () => (running -= 1);
        runs.push({ finish: () => (end(), resolve()), fail: (err) => (end(), reject(err)) });
      }),
  );
  return { save, runs, overlapped: () => overlapped };
}

describe("coalesced saver", () => {
  it("saves once, when the edits have paused for the delay", async () => {
    const save = vi.fn(async () => undefined);
    const saver = createCoalescedSaver(save, { onBackgroundError: vi.fn() });
    for (let i = 0; i < 20; i++) {
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS / 4);
      saver.schedule();
    }
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(save).toHaveBeenCalledOnce();
    expect(saver.pending()).toBe(false);
  });

  it("a flush saves at once and only when an edit waits", async () => {
    const save = vi.fn(async () => undefined);
    const saver = createCoalescedSaver(save, { onBackgroundError: vi.fn() });
    await saver.flush();
    expect(save).not.toHaveBeenCalled();
    saver.schedule();
    await saver.flush();
    expect(save).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 2);
    expect(save).toHaveBeenCalledOnce();
  });

  it("an edit during a save is saved after it, never beside it; a flush waits for both", async () => {
    const { save, runs, overlapped } = manualSave();
    const saver = createCoalescedSaver(save, { onBackgroundError: vi.fn() });
    saver.schedule();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(runs).toHaveLength(1);

    saver.schedule();
    let flushed = false;
    const flush = saver.flush().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(runs).toHaveLength(1);
    runs[0].finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(runs).toHaveLength(2);
    expect(flushed).toBe(false);
    runs[1].finish();
    await flush;
    expect(overlapped()).toBe(false);
  });

  it("a failed background save is reported, and the next edit is still saved", async () => {
    const { save, runs } = manualSave();
    const onBackgroundError = vi.fn();
    const saver = createCoalescedSaver(save, { onBackgroundError });
    saver.schedule();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    runs[0].fail(new Error("disk full"));
    await vi.advanceTimersByTimeAsync(0);
    expect(onBackgroundError).toHaveBeenCalledWith(new Error("disk full"));

    saver.schedule();
    const flush = saver.flush();
    await vi.advanceTimersByTimeAsync(0);
    runs[1].fail(new Error("still full"));
    await expect(flush).rejects.toThrow("still full");
    expect(onBackgroundError).toHaveBeenCalledOnce();
  });
});

describe("project saves in the store", () => {
  const backend = eachTestWithSessionStore();
  const PROJECT = "7d1f3a2b-4c5e-4f60-8a71-92b3c4d5e6f7";
  const projectFile = `${DATA}/Projects/${PROJECT}/project.json`;
  const projectWrites = () =>
    backend().calls.filter((call) => call.cmd === "plugin:fs|write_file" && call.args.path === projectFile).length;
  const savedName = () =>
    (JSON.parse(backend().readText(projectFile) ?? "{}") as Project).worldPack?.world?.texts[0].packName;

  /** Types `text` into the world's name one letter at a time, as a form would. */
  async function typeName(text: string, msPerKey = 60) {
    for (let i = 1; i <= text.length; i++) {
      useAppStore.getState().updateTextName("WORLD", text.slice(0, i));
      useAppStore.getState().scheduleSave();
      await vi.advanceTimersByTimeAsync(msPerKey);
    }
  }

  beforeEach(() => {
    // The project's folder exists, as once its first save has made it.
    backend().mkdirs(`${DATA}/Projects/${PROJECT}`);
    useAppStore.setState({ project: bareProject(PackType.WORLD, { uuid: PROJECT, worldPack: templateWorld() }) });
  });

  it("a burst of typing writes the project once, with every letter", async () => {
    await typeName("Castle of Glass");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(projectWrites()).toBe(1);
    expect(savedName()).toBe("Castle of Glass");
  });

  it("closing the window writes the last letters before it closes", async () => {
    backend().onCommand("plugin:dialog|confirm", () => true);
    let nameAtClose: string | undefined;
    backend().onCommand("plugin:window|close", () => {
      nameAtClose = savedName();
      return null;
    });
    await typeName("Castle");
    await closeRequest();
    expect(nameAtClose).toBe("Castle");
    expect(projectWrites()).toBe(1);
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS * 2);
    expect(projectWrites()).toBe(1);
  });

  it("packaging starts only after the waiting edits are on disk", async () => {
    let nameAtStart: string | undefined;
    // The run's first host call is the save dialog; refusing it ends the run there.
    backend().onCommand("plugin:dialog|save", () => {
      nameAtStart = savedName();
      return null;
    });
    await typeName("Keep");
    await useAppStore.getState().packageProject(true);
    expect(nameAtStart).toBe("Keep");
  });
});
