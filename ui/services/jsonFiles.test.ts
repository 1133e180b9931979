import { describe, expect, it } from "vitest";
import { compactJsonWithMember, toJson } from "./jsonFiles";

describe("toJson", () => {
  it("writes in-memory images as empty objects and keeps everything else", () => {
    const value = {
      art: { file: new File([new Uint8Array([1, 2, 3])], "key.png", { type: "image/png" }), path: "Marketing Art/key.png" },
      blob: new Blob(["bytes"]),
      list: [1, "two", null],
    };
    expect(JSON.parse(toJson(value))).toEqual({ art: { file: {}, path: "Marketing Art/key.png" }, blob: {}, list: [1, "two", null] });
    expect(toJson({ a: { b: 1 } }, 4)).toBe('{\n    "a": {\n        "b": 1\n    }\n}');
  });
});

describe("compactJsonWithMember", () => {
  const project = { uuid: "p-1", texts: [{ key: "a, b", value: "é" }], arts: {} };
  it.each<[string, Record<string, unknown>, object | null]>([
    ["a session with fields", { uuid: "s-1", changed: false, app_data_path: "/data" }, project],
    ["a session holding a stale project", { uuid: "s-1", project: { uuid: "old" }, date: 5 }, project],
    ["an empty session", {}, project],
    ["no project", { uuid: "s-1" }, null],
  ])("is the spread's JSON with the member last: %s", (_name, record, value) => {
    const { project: _stale, ...rest } = record;
    const text = new TextDecoder().decode(compactJsonWithMember(record, "project", value));
    expect(text).toBe(JSON.stringify({ ...rest, project: value }));
  });
});
