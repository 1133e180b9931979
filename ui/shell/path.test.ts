import { afterEach, expect, it } from "vitest";
import { installMemoryShell, MemoryBackend } from "./testing/memoryBackend";
import { appDataDir, downloadDir } from "./path";

let uninstall: (() => void) | null = null;
afterEach(() => uninstall?.());

const lookups = (backend: MemoryBackend, directory: string) =>
  backend.calls.filter((call) => call.cmd === "plugin:path|resolve_directory" && call.args.directory === directory).length;

it("asks the host for the app's folders once per backend, and again after a failed answer", async () => {
  const first = installMemoryShell(new MemoryBackend({ dataDir: "/one" }));
  uninstall = first.uninstall;
  let refuse = true;
  first.backend.fault = (cmd) => (cmd === "plugin:path|resolve_directory" && refuse ? "not yet" : undefined);
  await expect(appDataDir()).rejects.toBe("not yet");
  refuse = false;
  expect(await Promise.all([appDataDir(), appDataDir()])).toEqual(["/one", "/one"]);
  expect(await appDataDir()).toBe("/one");
  expect(lookups(first.backend, "AppData")).toBe(2);
  // The downloads folder is the user's to move: asked every time.
  await downloadDir();
  await downloadDir();
  expect(lookups(first.backend, "Download")).toBe(2);
  first.uninstall();

  const second = installMemoryShell(new MemoryBackend({ dataDir: "/two" }));
  uninstall = second.uninstall;
  expect(await appDataDir()).toBe("/two");
});
