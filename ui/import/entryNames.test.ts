import { describe, expect, it } from "vitest";
import { importEntryPaths } from "./entryNames";

describe("importEntryPaths", () => {
  it.each([
    ["__MACOSX/Pack/._manifest.json", false],
    ["Pack/._pack_icon.png", false],
    [".DS_Store", false],
    ["Pack/textures/.DS_Store", false],
    ["/etc/passwd", false],
    ["C:/Windows/x.dll", false],
    ["c:evil.txt", false],
    ["Pack\\manifest.json", false],
    ["../outside.txt", false],
    ["Pack/../../outside.txt", false],
    ["Pack/..", false],
    ["..", false],
    // Look-alikes that are ordinary names.
    ["Pack/..hidden/a..b.txt", true],
    ["Pack/.../x..", true],
    ["Pack/DS_Store.txt", true],
    ["Pack/a:b.txt", true],
    ["Pack/", true],
    ["manifest.json", true],
  ])("%j kept: %s", (name, kept) => {
    expect(importEntryPaths([name])).toEqual(kept ? [name] : []);
  });

  it("keeps the listing order of what it keeps", () => {
    const names = ["b/", "__MACOSX/b/._x", "b/z.json", "../x", "a/manifest.json", "b/a.json"];
    expect(importEntryPaths(names)).toEqual(["b/", "b/z.json", "a/manifest.json", "b/a.json"]);
  });
});
