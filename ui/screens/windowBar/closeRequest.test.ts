import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import type { Project } from "../../model/types";
import { closeRequest } from "./shellActions";

let harness: Harness;
const closes = () => harness.backend.calls.filter((call) => call.cmd === "plugin:window|close").length;

beforeEach(() => {
  harness = freshStore();
  harness.backend.onCommand("plugin:window|close", () => null);
});
afterEach(() => harness.uninstall());

describe("close request", () => {
  it("closes at once without a project", async () => {
    await closeRequest();
    expect(harness.backend.calls.some((call) => call.cmd === "plugin:dialog|confirm")).toBe(false);
    expect(closes()).toBe(1);
  });

  it("asks first with a project; Cancel keeps the window", async () => {
    useAppStore.setState({ project: { uuid: "p1" } as Project });
    harness.backend.onCommand("plugin:dialog|confirm", () => false);
    await closeRequest();
    const ask = harness.backend.calls.find((call) => call.cmd === "plugin:dialog|confirm");
    expect(ask?.args).toMatchObject({ title: "Stowmark By Larkspan", message: "settings.closeProjectPrompt" });
    expect(closes()).toBe(0);
  });

  it("saves, then closes, also when the save fails", async () => {
    const saveAllData = vi.fn().mockRejectedValue(new Error("disk full"));
    useAppStore.setState({ project: { uuid: "p1" } as Project, saveAllData });
    harness.backend.onCommand("plugin:dialog|confirm", () => true);
    await closeRequest();
    expect(saveAllData).toHaveBeenCalledOnce();
    expect(closes()).toBe(1);
    expect(useAppStore.getState().outputLogs.at(-1)?.message).toContain("Couldn't save before closing");
  });
});
