import { beforeEach, describe, expect, it, vi } from "vitest";
import { error } from "../services/logger";
import { readManifest, type ManifestKind } from "./manifests";
import { MemorySource } from "./memorySource";

vi.mock("../services/logger");

beforeEach(() => vi.clearAllMocks());

const uuids = vi.fn(async (count: number) => ["uuid-1", "uuid-2", "uuid-3"].slice(0, count));

describe("readManifest fills the gaps", () => {
  it("puts the first fresh UUID in the header and the second in every module without one", async () => {
    const source = new MemorySource({
      "manifest.json": JSON.stringify({
        format_version: 2,
        header: { name: "", version: [1, 2, 3] },
        modules: [{ type: "data", version: [1, 0, 0] }, { type: "script", uuid: "", entry: "main.js" }, { type: "x", uuid: "kept" }],
        dependencies: [{ uuid: "dep" }],
        custom: { kept: true },
      }),
    });
    const manifest = await readManifest(source, "manifest.json", "behaviorPack", uuids);
    expect(uuids).toHaveBeenCalledWith(2);
    expect(manifest).toEqual({
      format_version: 2,
      header: { name: "pack.name", description: "pack.description", uuid: "uuid-1", version: [1, 2, 3] },
      modules: [
        { type: "data", version: [1, 0, 0], uuid: "uuid-2" },
        { type: "script", uuid: "uuid-2", entry: "main.js" },
        { type: "x", uuid: "kept" },
      ],
      dependencies: [{ uuid: "dep" }],
      custom: { kept: true },
    });
    expect(error).not.toHaveBeenCalled();
  });

  it("keeps what the manifest has; resource manifests always get format version 2", async () => {
    const header = { name: "Mine", description: "Mine too", uuid: "h" };
    const source = new MemorySource({
      "manifest.json": JSON.stringify({ format_version: 1, header, modules: [{ type: "resources", uuid: "m" }] }),
    });
    const resource = await readManifest(source, "manifest.json", "resourcePack", uuids);
    expect(resource).toEqual({ format_version: 2, header, modules: [{ type: "resources", uuid: "m" }] });
    const behavior = await readManifest(source, "manifest.json", "behaviorPack", uuids);
    expect(behavior.format_version).toBe(1);
  });

  it("fills only the header UUID, the first module's UUID and the name of a skin pack", async () => {
    const source = new MemorySource({
      "manifest.json": JSON.stringify({
        format_version: 1,
        header: { version: [1, 0, 0] },
        modules: [{ type: "skin_pack", version: [1, 0, 0] }, { type: "other" }],
      }),
    });
    expect(await readManifest(source, "manifest.json", "skinPack", uuids)).toEqual({
      format_version: 1,
      header: { version: [1, 0, 0], uuid: "uuid-1", name: "pack.name" },
      modules: [{ type: "skin_pack", version: [1, 0, 0], uuid: "uuid-2" }, { type: "other" }],
    });
  });
});

describe("readManifest falls back to the default manifest", () => {
  const pack = (type: string) => ({
    format_version: 2,
    header: {
      name: "pack.name",
      description: "pack.description",
      uuid: "uuid-1",
      version: [1, 0, 0],
      min_engine_version: [1, 20, 0],
    },
    modules: [{ type, uuid: "uuid-2", version: [1, 0, 0] }],
    dependencies: [],
    metadata: {},
  });
  const world = (extra: object) => ({
    format_version: 2,
    header: {
      name: "pack.name",
      description: "pack.description",
      uuid: "uuid-1",
      version: [1, 0, 0],
      base_game_version: [1, 20, 0],
      lock_template_options: true,
      ...extra,
    },
    modules: [{ type: "world_template", uuid: "uuid-2", version: [1, 0, 0] }],
    metadata: {},
  });
  const CASES: Array<[ManifestKind, string | null, object]> = [
    ["behaviorPack", "[importing] [extractBehaviorManifest] → Error importing behavior pack manifest", pack("data")],
    ["resourcePack", "[importing] [extractResourceManifest] → Error importing resource pack manifest", pack("resources")],
    ["world", "[importing] [extrackManifest] → Error importing world pack manifest", world({})],
    ["dynamicWorld", "[importing] [extractManifest] → Error importing world pack", world({ allow_random_seed: true })],
    [
      "skinPack",
      null,
      {
        format_version: 1,
        header: { name: "Default Skin Pack", uuid: "uuid-1", version: [1, 0, 0] },
        modules: [{ version: [1, 0, 0], type: "skin_pack", uuid: "uuid-2" }],
        metadata: {},
      },
    ],
  ];

  it.each(CASES)("%s: a missing archive entry", async (kind, log, expected) => {
    const manifest = await readManifest(new MemorySource({}), "BP/manifest.json", kind, uuids);
    expect(manifest).toEqual(expected);
    if (log) {
      expect(error).toHaveBeenCalledWith(log, new Error("Manifest file not found: BP/manifest.json"));
    } else {
      expect(error).not.toHaveBeenCalled();
    }
  });

  it.each([
    ["invalid JSON", { "manifest.json": "{ not json" }, {}],
    ["a JSON list", { "manifest.json": "[]" }, {}],
    ["an unreadable file", { "manifest.json": "{}" }, { unreadable: ["manifest.json"] }],
    ["a missing folder file", {}, { isFolder: true }],
  ])("%s", async (_, entries, options) => {
    const manifest = await readManifest(new MemorySource(entries, options), "manifest.json", "behaviorPack", uuids);
    expect(manifest).toEqual(pack("data"));
    expect(error).toHaveBeenCalledTimes(1);
  });
});
