import { afterEach, beforeEach, expect, it } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { writeFileAtomic } from "./atomicWrite";

let backend: MemoryBackend;
let uninstall: () => void;
const path = "/data/settings.json";

beforeEach(() => {
  ({ backend, uninstall } = installMemoryShell(new MemoryBackend({ dataDir: "/data" })));
});
afterEach(() => uninstall());

it("writes a temporary file in the same folder and renames it over the target", async () => {
  backend.writeText(path, "old");
  await writeFileAtomic(path, "new");
  expect(backend.readText(path)).toBe("new");
  const ops = backend.writes().map((call) => call.cmd);
  expect(ops).toEqual(["plugin:fs|write_file", "plugin:fs|rename"]);
  const [write, rename] = backend.writes();
  expect(write.args.path).toMatch(/^\/data\/\.settings\.json\..*\.tmp$/);
  expect(rename.args).toMatchObject({ oldPath: write.args.path, newPath: path });
  expect(backend.list("/data")).toEqual([path]);
});

it("runs one write per file at a time and the latest pending content wins", async () => {
  const done = [writeFileAtomic(path, "1"), writeFileAtomic(path, "2"), writeFileAtomic(path, "3")];
  await Promise.all(done);
  expect(backend.readText(path)).toBe("3");
  const written = backend.callsOf("plugin:fs|write_file").map((call) => new TextDecoder().decode(call.body));
  expect(written).toEqual(["1", "3"]);
});

it("leaves the old file and no temporary file when the write fails, and tells the caller", async () => {
  backend.writeText(path, "old");
  backend.fault = (cmd) => (cmd === "plugin:fs|rename" ? "No space left on device (os error 28)" : undefined);
  await expect(writeFileAtomic(path, "new")).rejects.toMatch(/No space/);
  expect(backend.readText(path)).toBe("old");
  expect(backend.list("/data")).toEqual([path]);
  backend.fault = null;
  await writeFileAtomic(path, new Uint8Array([1, 2]));
  expect(backend.readBytes(path)).toEqual(new Uint8Array([1, 2]));
});
