import { afterEach, expect, it } from "vitest";
import { installMemoryShell, MemoryBackend } from "./testing/memoryBackend";
import { appDataDir, appLocalDataDir, downloadDir } from "./path";

let uninstall: (() => void) | null = null;
afterEach(() => uninstall?.());

const lookups = (backend: MemoryBackend) =>
  backend.calls.filter((call) => call.cmd === "plugin:path|resolve_directory").map((call) => call.args.directory);

it("takes the data folder from the page's configuration and asks the host only when it lacks one", async () => {
  const configured = installMemoryShell(new MemoryBackend({ dataDir: "/one" }));
  uninstall = configured.uninstall;
  expect(await Promise.all([appDataDir(), appLocalDataDir()])).toEqual(["/one", "/one"]);
  // The downloads folder is the user's to move: asked every time.
  await downloadDir();
  expect(lookups(configured.backend)).toEqual(["Download"]);
  configured.uninstall();

  const bare = new MemoryBackend({ dataDir: "/two" });
  const config = { ...bare.config(), appDataDir: "" };
  bare.config = () => config;
  uninstall = installMemoryShell(bare).uninstall;
  expect(await appDataDir()).toBe("/two");
  expect(lookups(bare)).toEqual(["AppData"]);
});
