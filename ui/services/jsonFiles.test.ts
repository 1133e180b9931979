import { describe, expect, it } from "vitest";
import { compactJsonBytes, compactJsonWithMember, toJson } from "./jsonFiles";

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

describe("compactJsonBytes", () => {
  const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

  it("is JSON.stringify's text for records, lists and odd members", () => {
    const shared = { key: "a, b", value: "é \u2028 \"q\"" };
    const bare = Object.assign(Object.create(null) as Record<string, unknown>, { a: 1, b: [shared] });
    const cases: object[] = [
      {},
      { uuid: "p-1", texts: [shared, shared], arts: { file: new File(["x"], "x.png") }, blob: new Blob(["y"]) },
      { skipped: undefined, fn: () => 1, kept: null, n: Number.NaN, nested: { deeper: { list: [undefined, 2] } } },
      { 2: "two", b: "b", 1: "one", when: new Date(0), withToJson: { toJSON: () => "custom" } },
      bare,
      [shared, { a: 1 }],
      { toJSON: () => ({ replaced: true }) },
      // Text longer in UTF-8 than in units, before and after other members and in a key.
      { "clé": `${"ü".repeat(700)}😀`, list: [shared], "名前": "一二三", tail: "x" },
    ];
    for (const value of cases) expect(text(compactJsonBytes(value))).toBe(JSON.stringify(value));
  });

  it("serialises an unchanged member once across the records that share it", () => {
    let reads = 0;
    const texts = {
      get lines() {
        reads += 1;
        return ["x=1", "y=2"];
      },
    };
    const first = { uuid: "p-1", texts, arts: { icon: "a.png" } };
    const second = { ...first, arts: { icon: "b.png" } };
    expect(text(compactJsonBytes(first))).toBe(JSON.stringify({ ...first, texts: { lines: ["x=1", "y=2"] } }));
    expect(reads).toBe(1);
    expect(text(compactJsonBytes(second))).toBe('{"uuid":"p-1","texts":{"lines":["x=1","y=2"]},"arts":{"icon":"b.png"}}');
    expect(reads).toBe(1);
    // A member reused after one longer in UTF-8 than in units lands in its place.
    const third = { ...second, uuid: `p-${"é".repeat(300)}` };
    expect(text(compactJsonBytes(third))).toBe(JSON.stringify({ ...third, texts: { lines: ["x=1", "y=2"] } }));
    expect(reads).toBe(1);
    // Nested in a record, the member is the same text too.
    expect(text(compactJsonBytes({ session: 1, project: second }))).toBe(`{"session":1,"project":${text(compactJsonBytes(second))}}`);
    expect(reads).toBe(1);
  });
});
