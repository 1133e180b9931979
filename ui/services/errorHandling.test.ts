// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
vi.mock("./logger", () => ({ error: vi.fn(async () => undefined) }));
import { toast } from "sonner";
import { attachAppStore, type AppStoreView } from "./crashReporter";
import { handleUIError, installGlobalErrorHandlers, RESTART_DELAY_MS } from "./errorHandling";
import { error } from "./logger";

let host: MemoryBackend;
let uninstall: () => void;
const commands = () => host.calls.map((c) => c.cmd);

beforeEach(() => {
  host = new MemoryBackend();
  host.onCommand("plugin:process|restart", () => null);
  ({ uninstall } = installMemoryShell(host));
  vi.mocked(toast.error).mockClear();
  vi.mocked(error).mockClear();
});

afterEach(() => {
  uninstall();
  attachAppStore(null);
  vi.useRealTimers();
});

function storeWith(state: AppStoreView) {
  attachAppStore({ getState: () => state });
  return state;
}

describe("handleUIError", () => {
  it("logs, adds the message to the in-app log and shows the translated toast", () => {
    const addError = vi.fn();
    storeWith({ addError, t: (key) => `text of ${key}` });
    const failure = new Error("render failed");
    handleUIError("[ErrorFallback] Render error", failure);
    expect(error).toHaveBeenCalledWith("[ErrorFallback] Render error", failure);
    expect(addError).toHaveBeenCalledWith("[ErrorFallback] Render error", "render failed");
    expect(toast.error).toHaveBeenCalledWith("text of bw.unknownError");
  });

  it("still shows a toast when the store is missing or its log fails", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    handleUIError("[GlobalError] Unhandled exception", "plain text");
    expect(toast.error).toHaveBeenLastCalledWith("An error occurred");
    storeWith({
      addError: () => {
        throw new Error("store broken");
      },
    });
    expect(() => handleUIError("[x] y", 1)).not.toThrow();
    expect(consoleError).toHaveBeenCalledWith("Failed to add error to app store:", expect.any(Error));
    expect(toast.error).toHaveBeenCalledTimes(2);
    consoleError.mockRestore();
  });

  it.each([
    ["inside the app", true, ["plugin:process|restart"]],
    ["outside the app", false, []],
  ])("with restart, relaunches after 5 s only %s", async (_name, inShell, expected) => {
    vi.useFakeTimers();
    if (!inShell) delete window.__STOWMARK__;
    handleUIError("[ErrorHandler] Boundary caught", new Error("x"), true);
    await vi.advanceTimersByTimeAsync(RESTART_DELAY_MS - 1);
    expect(commands()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(commands()).toEqual(expected);
  });
});

describe("global handlers", () => {
  it("log uncaught errors and rejections without a toast or restart", () => {
    const addError = vi.fn();
    storeWith({ addError });
    const remove = installGlobalErrorHandlers();
    expect(installGlobalErrorHandlers()).toBe(remove);

    const thrown = new Error("late failure");
    window.dispatchEvent(new ErrorEvent("error", { error: thrown, message: "late failure" }));
    window.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    const rejection = Object.assign(new Event("unhandledrejection"), { reason: undefined });
    window.dispatchEvent(rejection);
    remove();
    window.dispatchEvent(new ErrorEvent("error", { message: "after removal" }));

    expect(addError.mock.calls).toEqual([
      ["[GlobalErrorHandler] Unhandled error", "late failure"],
      ["[GlobalErrorHandler] Unhandled error", "Script error."],
      ["[GlobalErrorHandler] Unhandled promise rejection", "Unknown promise rejection"],
    ]);
    expect(vi.mocked(error).mock.calls[0]).toEqual(["[GlobalErrorHandler] Unhandled error", thrown]);
    expect(toast.error).not.toHaveBeenCalled();
    expect(commands()).toEqual([]);
  });
});
