import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../store";
import { freshStore, type Harness } from "../../store/storeTestKit";
import { loadCatalog } from "../../text";
import { canSelfInstall, downloadUpdate, lastFoundUpdate, manualUpdateCheck } from "./updates";

const toast = vi.hoisted(() => ({ info: vi.fn(), loading: vi.fn(), success: vi.fn(), error: vi.fn() }));
const updater = vi.hoisted(() => ({ checkForUpdate: vi.fn(), downloadAndInstall: vi.fn() }));
vi.mock("sonner", () => ({ toast }));
vi.mock("../../shell/updater", () => updater);
vi.mock("../../shell/services", () => ({ process: { relaunch: vi.fn(() => Promise.resolve()) } }));
vi.mock("../../services/logger", () => ({ debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn(), formatMessage: String, getTime: () => "" }));

const english = await loadCatalog("en");
let harness: Harness;

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  harness = freshStore();
  useAppStore.getState().changeMessages(english);
  updater.downloadAndInstall.mockResolvedValue(undefined);
});
afterEach(() => {
  vi.useRealTimers();
  harness.uninstall();
});

describe("an update the program cannot install itself", () => {
  it.each([
    ["a package manager's install", false, true],
    ["a writable install", true, false],
    ["an older host's answer without the field", undefined, false],
  ])("%s", async (_case, selfInstall, throughPackageManager) => {
    updater.checkForUpdate.mockResolvedValue({ version: "1.0.9", selfInstall });
    await manualUpdateCheck();
    expect(useAppStore.getState().foundNewVersion).toBe(true);
    expect(canSelfInstall(lastFoundUpdate())).toBe(!throughPackageManager);

    await downloadUpdate();
    expect(updater.downloadAndInstall).toHaveBeenCalledTimes(throughPackageManager ? 0 : 1);
    if (throughPackageManager) {
      expect(toast.info).toHaveBeenCalledWith(expect.stringContaining("update through the package manager"), expect.anything());
      expect(toast.loading).not.toHaveBeenCalled();
    }
  });
});
