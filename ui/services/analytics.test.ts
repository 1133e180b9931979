// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { join } from "../shell/path";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";

vi.mock("./crashReporter", () => ({ reportException: vi.fn() }));
import { reportException } from "./crashReporter";
import { DEVICE_ID_KEY, getDeviceId, trackAnalytic } from "./analytics";
import { resetLoggerState } from "./logger";

let uninstall: (() => void) | null = null;

/** An in-memory host answering the commands given (others are refused); apiUrl is configured. */
function fakeHost(answers: Record<string, unknown>, apiUrl = "https://api.test") {
  const host = new MemoryBackend({ config: { apiUrl } });
  for (const [cmd, answer] of Object.entries(answers)) host.onCommand(cmd, () => answer);
  host.onCommand("plugin:log|log", () => null);
  host.onHttp(() => {
    throw "network unreachable";
  });
  ({ uninstall } = installMemoryShell(host));
  return {
    host,
    of: (cmd: string) => host.calls.filter((c) => c.cmd === cmd),
    logLines: () =>
      host
        .list(join(host.dataDir, "logs"))
        .flatMap((file) => (host.readText(file) ?? "").split("\n"))
        .filter(Boolean),
  };
}

const machine = {
  "plugin:os|platform": "linux",
  "plugin:os|arch": "x86_64",
  "plugin:os|hostname": "studio",
  "plugin:os|version": "12",
  "plugin:app|version": "1.0.8",
};

beforeEach(() => {
  resetLoggerState();
  localStorage.clear();
  vi.mocked(reportException).mockClear();
});

afterEach(async () => {
  // Log lines the code does not wait for finish before the host goes away.
  await new Promise((r) => setTimeout(r, 0));
  uninstall?.();
  uninstall = null;
});

describe("device identity", () => {
  it.each([
    ["the host's identity", { get_device_unique_id: "hw-1234", ...machine }, "hw-1234"],
    [
      "an identity made from the system when the host gives none",
      { get_device_unique_id: "", ...machine },
      "device-" + btoa("linux-x86_64-studio-12"),
    ],
    [
      "an identity made from the system when the host fails",
      { ...machine },
      "device-" + btoa("linux-x86_64-studio-12"),
    ],
  ])("uses %s and keeps it", async (_name, answers, expected) => {
    fakeHost(answers);
    expect(await getDeviceId()).toBe(expected);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(expected);
  });

  it("falls back to a random identity, logged as an error", async () => {
    const host = fakeHost({});
    const id = await getDeviceId();
    expect(id).toMatch(/^fallback-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(id);
    await vi.waitFor(() =>
      expect(host.logLines().some((l) => l.includes("[Analytics] All device ID methods failed"))).toBe(true),
    );
  });

  it("asks nobody once an identity is stored", async () => {
    const host = fakeHost({ get_device_unique_id: "hw-new" });
    localStorage.setItem(DEVICE_ID_KEY, "hw-old");
    expect(await getDeviceId()).toBe("hw-old");
    expect(host.of("get_device_unique_id")).toHaveLength(0);
  });
});

describe("trackAnalytic", () => {
  it("posts the event with the device and app version to the API server", async () => {
    const host = fakeHost({ ...machine, get_device_unique_id: "hw-1" });
    host.host.onHttp(() => ({ status: 200, headers: {}, body: "" }));
    await trackAnalytic("debugMode", true);
    const [request] = host.of("plugin:http|fetch");
    expect(request.args).toMatchObject({
      method: "POST",
      url: "https://api.test/analytics",
      headers: { "Content-Type": "application/json" },
    });
    expect(JSON.parse(String(request.args.body))).toEqual({
      name: "debugMode",
      value: true,
      nativeId: "hw-1",
      appVersion: "linux-x86_64@1.0.8",
    });
  });

  it("sends nothing without an API server", async () => {
    const host = fakeHost({ ...machine }, "");
    await trackAnalytic("language", "fr");
    expect(host.of("plugin:http|fetch")).toHaveLength(0);
    expect(host.logLines()).toEqual([
      expect.stringMatching(/\[ERROR\] \[Analytics\] No analytics URL configured, skipping tracking$/),
    ]);
  });

  it.each([
    ["the network is down", undefined, "undefined"],
    ["the server refuses", { status: 503, headers: {}, body: "busy" }, '"busy"'],
  ])("when %s, logs twice, reports and lets the caller go on", async (_name, reply, bodyText) => {
    const host = fakeHost({ ...machine, get_device_unique_id: "hw-1" });
    if (reply) host.host.onHttp(() => reply);
    await expect(trackAnalytic("animatedLayout", false)).resolves.toBeUndefined();
    const failures = host.logLines().filter((l) => l.includes("[Analytics] Failed to send 'animatedLayout' analytics"));
    expect(failures).toHaveLength(2);
    expect(failures[0]).toMatch(new RegExp(`analytics ${bodyText}$`));
    expect(reportException).toHaveBeenCalledWith(expect.anything(), {
      extra: { name: "animatedLayout", value: false },
    });
  });
});
