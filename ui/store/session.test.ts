import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType } from "../model/enums";
import { DEFAULT_SKIN_PACK, emptyArts, fromTemplate } from "../model/templates";
import type { Project, SkinPackRecord } from "../model/types";
import { bareProject } from "../model/projectTestKit";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import { error as logError } from "../services/logger";
import { DATA, SESSION, freshStore, settle, writeHostSession } from "./storeTestKit";
import { useStepsStore } from "./stepsStore";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const SESSION_FILE = `${DATA}/Sessions/${SESSION}/session.json`;
const PROJECT_ID = "0f8e2c1a-5b6d-4e7f-8a9b-1c2d3e4f5a6b";

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();

function skinProject(): Project {
  return bareProject(PackType.SKIN, {
    uuid: PROJECT_ID,
    dateCreated: 1,
    dateUpdated: 1,
    skinPack: fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK),
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-12-15T10:00:00Z"));
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
});
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe("session and project files", () => {
  it("nothing is written before the session is loaded", async () => {
    state().setProject(skinProject());
    await state().saveAllData();
    await state().saveSession();
    await state().saveProject();
    expect(backend.writes()).toEqual([]);
  });

  it("the session file keeps the host's members and appends the project, indented by four", async () => {
    writeHostSession(backend);
    await state().loadSession();
    expect(state().session).toEqual({ uuid: SESSION, date: "2026-12-15 02:00:00", changed: false, app_data_path: DATA });
    expect(backend.writes()).toEqual([]);

    const project = { ...skinProject(), arts: { ...emptyArts(), keyArt: { path: "k.jpg", url_blob_path: "blob:k", virtual_path: "", file: new File([], "k.jpg") } } };
    state().setProject(project);
    await state().saveAllData();
    const saved = { ...project, dateUpdated: Date.now(), arts: { ...project.arts, keyArt: { ...project.arts.keyArt, file: {} } } };
    expect(backend.readText(SESSION_FILE)).toBe(
      JSON.stringify({ uuid: SESSION, date: "2026-12-15 02:00:00", changed: false, app_data_path: DATA, project }, (k, v) => (v instanceof File ? {} : v), 4),
    );
    expect(backend.readText(`${DATA}/Projects/${PROJECT_ID}/project.json`)).toBe(JSON.stringify(saved));
    expect(state().project?.dateUpdated).toBe(Date.now());
  });

  it("a project save makes the project's folder only when its write needs it, and a failing disk still fails it", async () => {
    writeHostSession(backend);
    await state().loadSession();
    const projectFile = `${DATA}/Projects/${PROJECT_ID}/project.json`;
    const mkdirs = () => backend.callsOf("plugin:fs|mkdir").length;
    state().setProject(skinProject());
    await state().saveProject();
    expect(mkdirs()).toBe(1);
    expect(JSON.parse(backend.readText(projectFile) ?? "{}").uuid).toBe(PROJECT_ID);

    state().setProject({ ...state().project!, dateCreated: 2 });
    await state().saveProject();
    expect(mkdirs()).toBe(1);
    expect(JSON.parse(backend.readText(projectFile) ?? "{}").dateCreated).toBe(2);

    backend.fault = (cmd) => (cmd === "plugin:fs|write_file" ? "No space left on device (os error 28)" : undefined);
    state().setProject({ ...state().project!, dateCreated: 3 });
    await expect(state().saveProject()).rejects.toMatch(/No space/);
    expect(JSON.parse(backend.readText(projectFile) ?? "{}").dateCreated).toBe(2);
  });

  it("the session takes the project from the file its save has just written, and sends it whole otherwise", async () => {
    writeHostSession(backend);
    await state().loadSession();
    const projectFile = `${DATA}/Projects/${PROJECT_ID}/project.json`;
    const sessionWrites = () => backend.callsOf("plugin:fs|write_json_file");
    const expected = () =>
      JSON.stringify({ uuid: SESSION, date: "2026-12-15 02:00:00", changed: false, app_data_path: DATA, project: state().project }, null, 4);

    state().setProject(skinProject());
    await state().saveProject();
    await state().saveSession();
    expect(sessionWrites().at(-1)?.args).toMatchObject({ memberKey: "project", memberFile: projectFile, memberSize: backend.readText(projectFile)?.length });
    expect(backend.readText(SESSION_FILE)).toBe(expected());

    // The project file replaced behind the page's back: the host refuses to embed it, and the
    // session gets the project from the store.
    backend.writeText(projectFile, "{}");
    await state().saveSession();
    expect(sessionWrites().at(-1)?.args.memberKey).toBeUndefined();
    expect(backend.readText(SESSION_FILE)).toBe(expected());

    // A project changed since its save is sent whole.
    await state().saveProject();
    state().setProject({ ...state().project!, dateUpdated: 7 });
    await state().saveSession();
    expect(sessionWrites().at(-1)?.args.memberKey).toBeUndefined();
    expect(JSON.parse(backend.readText(SESSION_FILE) ?? "").project.dateUpdated).toBe(7);
  });

  it("a missing session file is written with the project only", async () => {
    await state().loadSession();
    expect(backend.readText(SESSION_FILE)).toBe('{\n    "project": null\n}');
    expect(state().loadedSession).toBe(true);
  });

  it("an unreadable session file leaves the session empty and is overwritten on the next save", async () => {
    backend.mkdirs(`${DATA}/Sessions/${SESSION}`);
    backend.writeText(SESSION_FILE, "{broken");
    await state().loadSession();
    expect(state().session).toBeNull();
    await state().saveSession();
    expect(backend.readText(SESSION_FILE)).toBe('{\n    "project": null\n}');
  });

  it("never writes Sessions/session.json: without a session id it asks the host again before saving", async () => {
    let answer: unknown = null;
    backend.onCommand("get_session_uuid", () => answer);
    await state().loadSession();
    expect(state()).toMatchObject({ loadedSession: true, sessionUUID: "" });
    await state().saveSession();
    expect(backend.writes()).toEqual([]);

    answer = SESSION;
    await state().saveSession();
    expect(state().sessionUUID).toBe(SESSION);
    expect(backend.readText(SESSION_FILE)).toBe('{\n    "project": null\n}');
    expect(backend.has(`${DATA}/Sessions/session.json`)).toBe(false);
  });

  it("a change made while the project is being saved is kept in the store and on disk", async () => {
    writeHostSession(backend);
    await state().loadSession();
    state().setProject(skinProject());
    const saving = state().saveProject();
    // The first save is still preparing the project folder when the project changes.
    state().setProject({ ...skinProject(), packType: PackType.TEXTURE_SKIN });
    await saving;
    expect(state().project?.packType).toBe(PackType.TEXTURE_SKIN);
    const file = JSON.parse(backend.readText(`${DATA}/Projects/${PROJECT_ID}/project.json`)!);
    expect(file.packType).toBe(PackType.TEXTURE_SKIN);
  });

  it("a project without an id is never written", async () => {
    writeHostSession(backend);
    await state().loadSession();
    state().setProject({ ...skinProject(), uuid: "" });
    await state().saveProject();
    expect(backend.writes()).toEqual([]);
    expect(backend.has(`${DATA}/Projects/project.json`)).toBe(false);
  });
});

describe("resetting", () => {
  it("startFreshProject removes the project folder, resets, and writes the session file", async () => {
    writeHostSession(backend);
    await state().loadSession();
    state().setProject(skinProject());
    await state().saveAllData();
    useStepsStore.getState().setSidebarSteps(PackType.SKIN);
    useStepsStore.getState().setCurrentStep(2);
    const art = { path: `${DATA}/Assets/defaultPartnerArt.jpg`, url_blob_path: "", virtual_path: "" };
    useAppStore.setState({
      defaultPartnerArt: art,
      defaultPartnerArtEnabled: true,
      packaging: true,
      packagingError: true,
      outputZipFile: "/home/creator/Heroes.zip",
    });

    await state().startFreshProject();
    expect(backend.has(`${DATA}/Projects/${PROJECT_ID}`)).toBe(false);
    // Nothing of the dropped project's last run is left for the next package screen to show.
    expect(state()).toMatchObject({
      project: null,
      packType: "none",
      packaging: false,
      packagingError: false,
      outputZipFile: null,
      defaultPartnerArt: art,
      defaultPartnerArtEnabled: true,
    });
    expect(state().skin.name).toBe("Steve");
    expect(useStepsStore.getState()).toMatchObject({ currentStep: 0, sidebarSteps: { title: ["packType"], stepsPath: ["/"] }, steps: 4 });
    expect(JSON.parse(backend.readText(SESSION_FILE)!).project).toBeNull();
  });

  it("startFreshProject drops the project even when its folder cannot be removed, and reports it", async () => {
    writeHostSession(backend);
    await state().loadSession();
    state().setProject(skinProject());
    await state().saveAllData();
    backend.fault = (cmd) => (cmd === "plugin:fs|remove" ? "permission denied" : undefined);

    await state().startFreshProject();
    expect(state().project).toBeNull();
    expect(JSON.parse(backend.readText(SESSION_FILE)!).project).toBeNull();
    expect(backend.has(`${DATA}/Projects/${PROJECT_ID}`)).toBe(true);
    expect(state().outputLogs.map((entry) => entry.message)).toContainEqual(
      expect.stringMatching(/^\[ERROR\] \[delete\] \[startFreshProject\] → Couldn't remove the project folder .*permission denied/s),
    );
    expect(toast.error).toHaveBeenCalledWith("bw.unknownError", expect.objectContaining({ closeButton: true }));
  });

  it("startFreshProject without a project still resets and writes the session file", async () => {
    await state().loadSession();
    backend.writeText(SESSION_FILE, "{}");
    state().addInfo("old line");
    await state().startFreshProject();
    expect(state().outputLogs.map((entry) => entry.message)).not.toContain("[INFO] old line");
    expect(backend.readText(SESSION_FILE)).toBe('{\n    "project": null\n}');
  });
});

describe("in-app log", () => {
  it("passes every value to the logger and keeps a formatted entry", () => {
    state().addError("[x] [y] → failed", { code: 2 });
    state().addLogByType("TRACE", "ignored");
    state().addLogByType("WARN", "careful");
    expect(logError).toHaveBeenCalledWith("[x] [y] → failed", { code: 2 });
    expect(state().outputLogs.map(({ type, message }) => ({ type, message }))).toEqual([
      { type: "ERROR", message: '[ERROR] [x] [y] → failed {\n  "code": 2\n}' },
      { type: "WARN", message: "[WARN] careful" },
    ]);
  });

  it("times work with start and end lines", async () => {
    const work = () => new Promise<string>((resolve) => setTimeout(() => resolve("done"), 61_500));
    expect(await settle(state().runTimed("INFO", "zip", work), 500)).toBe("done");
    expect(state().outputLogs.map((entry) => entry.message)).toEqual(["[INFO] zip [START]", "[INFO] zip [END] 1m : 1s : 500ms"]);
  });
});
