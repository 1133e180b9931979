import { afterEach, beforeEach, expect, it } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { bytesWritten, partialPath, WRITE_PIECE_BYTES, writeFileAtomic } from "./atomicWrite";
import { compactJsonBytes } from "./jsonFiles";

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

// Deep equality of megabytes is slow in the test runner: compare them as one buffer.
const same = (a: Uint8Array | undefined, b: Uint8Array) => a !== undefined && Buffer.from(a).equals(Buffer.from(b));

it("sends large bytes in pieces to a file beside the target, which then replaces it in one rename", async () => {
  const big = new Uint8Array(2 * WRITE_PIECE_BYTES + 3).map((_, i) => i % 251);
  backend.writeText(path, "old");
  await writeFileAtomic(path, big);
  expect(same(backend.readBytes(path), big)).toBe(true);
  const calls = backend.writes().map((call) => [call.cmd, call.args.path ?? call.args.newPath, call.args.append ?? false]);
  expect(calls).toEqual([
    ["plugin:fs|write_file", partialPath(path), false],
    ["plugin:fs|write_file", partialPath(path), true],
    ["plugin:fs|write_file", partialPath(path), true],
    ["plugin:fs|rename", path, false],
  ]);
  expect(backend.list("/data")).toEqual([path]);
  expect(bytesWritten(path)).toBe(big);
});

it("keeps the old file and leaves no piece behind when a piece of a large write fails", async () => {
  const big = new Uint8Array(3 * WRITE_PIECE_BYTES).fill(7);
  backend.writeText(path, "old");
  // A stale piece of an interrupted run is replaced, not appended to.
  backend.writeText(partialPath(path), "stale");
  let pieces = 0;
  backend.fault = (cmd) => (cmd === "plugin:fs|write_file" && ++pieces === 2 ? "No space left on device (os error 28)" : undefined);
  await expect(writeFileAtomic(path, big)).rejects.toMatch(/No space/);
  expect(backend.readText(path)).toBe("old");
  expect(backend.list("/data")).toEqual([path]);
  backend.fault = null;
  await writeFileAtomic(path, big);
  expect(same(backend.readBytes(path), big)).toBe(true);
});

it("sends only what a record saved again changed, and the whole record when the file changed behind it", async () => {
  const texts = Array.from({ length: 400 }, (_, i) => ({ key: `entity.bench:thing_${i}.name`, value: `thing ${i}` }));
  const first = { uuid: "p", dateUpdated: 1, texts, arts: { keyArt: null } };
  await writeFileAtomic(path, compactJsonBytes(first));
  const second = { ...first, dateUpdated: 2, arts: { keyArt: "k.jpg" } };
  await writeFileAtomic(path, compactJsonBytes(second));
  const keeping = backend.writes().at(-1)!;
  expect(keeping.args.spans).toEqual([
    [0, 0, expect.any(Number)],
    [1, expect.any(Number), JSON.stringify(texts).length],
    [0, expect.any(Number), expect.any(Number)],
  ]);
  expect(keeping.body!.length).toBeLessThan(100);
  expect(backend.readText(path)).toBe(JSON.stringify(second));

  // Rewritten behind the app's back: the host refuses to keep spans of it, and the bytes go whole.
  backend.writeText(path, JSON.stringify(second));
  const third = { ...second, dateUpdated: 3 };
  await writeFileAtomic(path, compactJsonBytes(third));
  const [refused, whole] = backend.writes().slice(-2);
  expect(refused.args.spans).toBeDefined();
  expect(whole.args.spans).toBeUndefined();
  expect(backend.readText(path)).toBe(JSON.stringify(third));
});
