import { describe, expect, it } from "vitest";
import {
  childPath,
  isStrictlyInside,
  PathOutsideError,
  requireInside,
  segmentProblem,
  toPlainSegment,
  UnsafeNameError,
} from "./safePaths";

describe("plain segments", () => {
  it.each([
    ["en_US.lang", null, "en_US.lang"],
    ["custom_Bob Smith.png", null, "custom_Bob Smith.png"],
    ["Ünïcode ✓", null, "Ünïcode ✓"],
    ["..lang", null, "..lang"],
    ["a-b", null, "a-b"],
    ["", "empty", "fallback"],
    [".", "dots", "fallback"],
    ["..", "dots", "fallback"],
    ["../../../settings.json", "separator", ".._.._.._settings.json"],
    ["a\\..\\b", "separator", "a_.._b"],
    ["/", "separator", "_"],
    ["nul\u0000byte", "control", "nul_byte"],
    ["line\nbreak", "control", "line_break"],
    ["del\u007f", "control", "del_"],
    ["c1\u0085", "control", "c1_"],
    ["-rf", "leadingDash", "_rf"],
  ])("%j: %s, made plain %j", (name, problem, plain) => {
    expect(segmentProblem(name)).toBe(problem);
    expect(toPlainSegment(name, "fallback")).toBe(plain);
    if (problem) expect(() => childPath("/root", name)).toThrow(UnsafeNameError);
    else expect(childPath("/root/", name)).toBe(`/root/${name}`);
  });
});

describe("containment", () => {
  const ROOT = "/data/Projects/u";
  it.each([
    [`${ROOT}/out/Content/skin_pack/a.png`, true],
    [`${ROOT}/out/../x`, true],
    [`${ROOT}/.packaging-world.zip`, true],
    [ROOT, false],
    [`${ROOT}/`, false],
    [`${ROOT}/out/..`, false],
    [`${ROOT}/out/../../v`, false],
    [`${ROOT}-other/x`, false],
    ["/data/Projects/u2/x", false],
    ["/data/settings.json", false],
    // A backslash climbs where it separates.
    [`${ROOT}/out\\..\\..\\..\\x`, false],
    ["out/relative", false],
  ])("%j inside: %s", (path, inside) => {
    expect(isStrictlyInside(ROOT, path)).toBe(inside);
    expect(isStrictlyInside(`${ROOT}/`, path)).toBe(inside);
    if (inside) expect(requireInside(ROOT, path)).not.toContain("..");
    else expect(() => requireInside(ROOT, path)).toThrow(PathOutsideError);
  });
});
