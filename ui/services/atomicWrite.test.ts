import { afterEach, beforeEach, expect, it } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { bytesWritten, writeFileAtomic } from "./atomicWrite";

let backend: MemoryBackend;
let uninstall: () => void;
const path = "/data/settings.json";

beforeEach(() => {
  ({ backend, uninstall } = installMemoryShell(new MemoryBackend({ dataDir: "/data" })));
});
afterEach(() => uninstall());

it("replaces the file in one host call", async () => {
  backend.writeText(path, "old");
  await writeFileAtomic(path, "new");
  expect(backend.readText(path)).toBe("new");
  expect(backend.writes().map((call) => [call.cmd, call.args.path])).toEqual([["plugin:fs|write_file", path]]);
  expect(backend.list("/data")).toEqual([path]);
});

it("runs one write per file at a time and the latest pending content wins", async () => {
  const done = [writeFileAtomic(path, "1"), writeFileAtomic(path, "2"), writeFileAtomic(path, "3")];
  await Promise.all(done);
  expect(backend.readText(path)).toBe("3");
  const written = backend.callsOf("plugin:fs|write_file").map((call) => new TextDecoder().decode(call.body));
  expect(written).toEqual(["1", "3"]);
});

it("leaves the old file when the write fails, and tells the caller", async () => {
  backend.writeText(path, "old");
  backend.fault = (cmd) => (cmd === "plugin:fs|write_file" ? "No space left on device (os error 28)" : undefined);
  await expect(writeFileAtomic(path, "new")).rejects.toMatch(/No space/);
  expect(backend.readText(path)).toBe("old");
  expect(backend.list("/data")).toEqual([path]);
  backend.fault = null;
  await writeFileAtomic(path, new Uint8Array([1, 2]));
  expect(backend.readBytes(path)).toEqual(new Uint8Array([1, 2]));
});

it("knows the bytes a file got from its last write only while no other write is asked for", async () => {
  const first = new Uint8Array([1]);
  await writeFileAtomic(path, first);
  expect(bytesWritten(path)).toBe(first);
  const second = writeFileAtomic(path, new Uint8Array([2]));
  expect(bytesWritten(path)).toBeUndefined();
  await second;
  backend.fault = (cmd) => (cmd === "plugin:fs|write_file" ? "No space left on device (os error 28)" : undefined);
  await expect(writeFileAtomic(path, new Uint8Array([3]))).rejects.toMatch(/No space/);
  expect(bytesWritten(path)).toBeUndefined();
  backend.fault = null;
  await writeFileAtomic(path, "text");
  expect(bytesWritten(path)).toBeUndefined();
});
