// @vitest-environment jsdom
import * as Sentry from "@sentry/browser";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import {
  attachAppStore,
  createHostBridge,
  initCrashReporter,
  isBridgeRequest,
  scrubHome,
} from "./crashReporter";

type Envelope = Parameters<ReturnType<typeof Sentry.createTransport>["send"]>[0];

const HOME = "/home/ada";
let uninstall: (() => void) | null = null;

/** An in-memory host that answers the shell's facts; `refuse` makes commands fail. */
function fakeHost(refuse: Set<string> = new Set()) {
  const host = new MemoryBackend({ homeDir: HOME, dataDir: `${HOME}/.local/share/app` });
  const facts: Record<string, unknown> = {
    "plugin:app|shell_version": "0.4.0",
    "plugin:os|os_type": "Linux",
    "plugin:os|platform": "linux",
    "plugin:os|version": "12",
    "plugin:os|arch": "x86_64",
    "plugin:sentry|envelope": null,
    "plugin:sentry|breadcrumb": null,
  };
  for (const [cmd, answer] of Object.entries(facts)) host.onCommand(cmd, () => answer);
  host.setConfig({ appName: "Stowmark", version: "1.2.3", platform: "linux" });
  host.fault = (cmd) => (refuse.has(cmd) ? `refused ${cmd}` : undefined);
  ({ uninstall } = installMemoryShell(host));
  return { of: (cmd: string) => host.calls.filter((c) => c.cmd === cmd) };
}

const envelope = (id: string): Envelope => [
  { event_id: id, sent_at: "2024-01-01T00:00:00.000Z" },
  [[{ type: "event" }, { event_id: id, message: "boom" }]],
];

afterEach(() => {
  uninstall?.();
  uninstall = null;
  vi.restoreAllMocks();
});

describe("the bridge to the host", () => {
  it("hands envelopes over as text and stops for good after the first failure", async () => {
    const refuse = new Set<string>();
    const host = fakeHost(refuse);
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const bridge = createHostBridge();
    const transport = bridge.makeTransport({ recordDroppedEvent: vi.fn() });

    expect(await transport.send(envelope("a1"))).toMatchObject({ statusCode: 200 });
    const [handed] = host.of("plugin:sentry|envelope");
    const [header, itemHeader, payload] = String(handed.args.envelope).split("\n");
    expect(JSON.parse(header)).toMatchObject({ event_id: "a1" });
    expect(JSON.parse(itemHeader)).toMatchObject({ type: "event" });
    expect(JSON.parse(payload)).toMatchObject({ message: "boom" });

    refuse.add("plugin:sentry|envelope");
    expect(await transport.send(envelope("a2"))).toMatchObject({ statusCode: 200 });
    expect(bridge.failed).toBe(true);
    expect(consoleError).toHaveBeenCalledTimes(1);

    refuse.clear();
    await transport.send(envelope("a3"));
    expect(bridge.beforeBreadcrumb({ category: "ui.click", message: "button" })).toBeNull();
    await Promise.resolve();
    expect(host.of("plugin:sentry|envelope")).toHaveLength(2);
    expect(host.of("plugin:sentry|breadcrumb")).toHaveLength(0);
  });

  it("hands breadcrumbs over, keeps none, and skips the bridge's own requests", async () => {
    const host = fakeHost();
    const bridge = createHostBridge();
    const urls = [
      "ipc://localhost/get_session_uuid",
      "http://ipc.localhost/plugin%3Afs%7Cexists",
      "https://ipc.localhost/x",
      "/__ipc/plugin%3Asentry%7Cbreadcrumb",
      `${location.origin}/__ipc/plugin%3Alog%7Clog`,
      "https://api.example.com/analytics",
    ];
    for (const url of urls) {
      expect(bridge.beforeBreadcrumb({ category: "fetch", data: { url, method: "POST" } })).toBeNull();
    }
    await Promise.resolve();
    expect(host.of("plugin:sentry|breadcrumb").map((c) => c.args.breadcrumb)).toEqual([
      { category: "fetch", data: { url: "https://api.example.com/analytics", method: "POST" } },
    ]);
    expect(isBridgeRequest("https://example.com/__ipc/x")).toBe(false);
  });

  it("hands over breadcrumbs whose data cannot be written as JSON", async () => {
    const host = fakeHost();
    const bridge = createHostBridge();
    const loop: Record<string, unknown> = { n: 10n };
    loop.loop = loop;
    bridge.beforeBreadcrumb({ category: "console", data: { arguments: [loop] } });
    await Promise.resolve();
    const [handed] = host.of("plugin:sentry|breadcrumb");
    expect(() => JSON.stringify(handed.args)).not.toThrow();
    expect(bridge.failed).toBe(false);
  });
});

it("writes the home folder as ~ in every string", () => {
  expect(
    scrubHome({ a: `${HOME}/x`, b: [HOME, `${HOME}other`], c: `cd ${HOME}/y && ls ${HOME}/z` }, HOME),
  ).toEqual({ a: "~/x", b: ["~", `${HOME}other`], c: "cd ~/y && ls ~/z" });
});

it("sends every report through the host, enriched, without personal data or the home folder", async () => {
  const host = fakeHost();
  attachAppStore({
    getState: () => ({
      loaded: true,
      language: "fr",
      debug: true,
      deleteProjectEveryTime: 5,
      autoImportPackIcon: true,
      autoImportFile: false,
      animatedLayout: true,
      defaultPartnerArtEnabled: false,
      project: {
        uuid: "p-1",
        packType: "skin",
        creationType: "new",
        skinPack: {},
        worldPack: null,
        paths: { basePath: `${HOME}/.local/share/app/Projects/p-1`, outPath: "", fileOrFolderPath: "" },
      },
    }),
  });
  const fetchSpy = vi.spyOn(globalThis, "fetch");
  initCrashReporter();
  Sentry.captureException(new Error(`cannot read ${HOME}/skins/a.png`));
  await Sentry.flush(2000);
  attachAppStore(null);

  expect(fetchSpy).not.toHaveBeenCalled();
  const [handed] = host.of("plugin:sentry|envelope");
  const text = String(handed.args.envelope);
  expect(text).not.toContain(HOME);
  const [, , payload] = text.split("\n");
  const event = JSON.parse(payload);
  expect(event.release).toBe("Stowmark@1.2.3");
  expect(event.environment).toBe("production");
  expect(event.server_name).toBeUndefined();
  expect(event.user?.ip_address).toBeUndefined();
  expect(event.tags).toEqual({
    app_version: "1.2.3",
    os_platform: "linux",
    language: "fr",
    project_pack_type: "skin",
  });
  expect(event.contexts).toMatchObject({
    app: { app_name: "Stowmark", app_version: "1.2.3", shell_version: "0.4.0" },
    os: { name: "Linux", platform: "linux", version: "12", arch: "x86_64" },
    app_settings: { language: "fr", debug_mode: true, delete_project_days: 5, default_art_enabled: false },
    current_project: {
      uuid: "p-1",
      has_skin_pack: true,
      has_world_pack: false,
      paths: { basePath: "~/.local/share/app/Projects/p-1" },
    },
  });
  expect(event.exception.values[0].value).toBe("cannot read ~/skins/a.png");
});
