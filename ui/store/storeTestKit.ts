// Helpers for store tests: a fresh store on an in-memory host, the pack records and analyses
// that editing and import tests start from, and a way to let timers run.
import { afterEach, beforeEach, vi } from "vitest";
import { DEFAULT_SKIN_PACK, DEFAULT_TEXTURE_PACK, DEFAULT_WORLD_PACK, emptyPackAnalysis, fromTemplate } from "../model/templates";
import type { PackAnalysis, PackRecord, SkinPackRecord, WorldContainer } from "../model/types";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import { useStepsStore } from "./stepsStore";
import type { AppState } from "./storeTypes";

export const DATA = "/home/tester/.local/share/StowmarkByLarkspan";
export const SESSION = "6b3b7d52-2b4c-4f0e-9a51-3c8f1f7e2d10";

const initialApp: AppState = useAppStore.getState();
const initialSteps = useStepsStore.getState();

export interface Harness {
  backend: MemoryBackend;
  uninstall: () => void;
}

/** A fresh store on an in-memory host that answers `get_session_uuid` with SESSION. */
export function freshStore(backend = new MemoryBackend({ dataDir: DATA })): Harness {
  useAppStore.setState(initialApp, true);
  useStepsStore.setState(initialSteps, true);
  backend.onCommand("get_session_uuid", () => SESSION);
  backend.onCommand("plugin:os|locale", () => "en-US");
  return installMemoryShell(backend);
}

/** The host's first session file, as it writes it at start. */
export function writeHostSession(backend: MemoryBackend, uuid = SESSION): void {
  backend.mkdirs(`${DATA}/Sessions/${uuid}`);
  backend.writeText(
    `${DATA}/Sessions/${uuid}/session.json`,
    JSON.stringify({ uuid, date: "2026-12-15 02:00:00", changed: false, app_data_path: DATA }),
  );
}

/**
 * Gives each test of the calling file a fresh store whose session is loaded from the host's first
 * session file, as the editor finds it, with the page at "/" and the mocks cleared. Answers a
 * getter for the test's in-memory host.
 */
export function eachTestWithSessionStore(): () => MemoryBackend {
  let harness: Harness | null = null;
  beforeEach(() => {
    vi.clearAllMocks();
    harness = freshStore();
    writeHostSession(harness.backend);
    useAppStore.setState({ loadedSession: true, sessionUUID: SESSION });
    setPagePath("/");
  });
  afterEach(() => harness?.uninstall());
  return () => {
    if (!harness) throw new Error("the store of a test is made before each test");
    return harness.backend;
  };
}

/** Puts the page at `pathname`; the store places the editor step by it. */
export function setPagePath(pathname: string): void {
  (globalThis as unknown as { window: { location?: { pathname: string } } }).window.location = { pathname };
}

export const templateWorld = () => fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
export const templateTexture = () => fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
export const templateSkins = () => fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);

/** The analysis of an import of a file named "Imported" with the given findings. */
export function importAnalysis(flags: Partial<PackAnalysis>): PackAnalysis {
  return { ...emptyPackAnalysis(), defaultPackName: "Imported", ...flags };
}

/** Advances fake time in small steps until `work` settles (settings saves wait 500 ms). */
export async function settle<T>(work: Promise<T>, stepMs = 100): Promise<T> {
  let done = false;
  work.then(
    () => (done = true),
    () => (done = true),
  );
  for (let i = 0; !done && i < 10_000; i++) await vi.advanceTimersByTimeAsync(stepMs);
  return work;
}
