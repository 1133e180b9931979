import { expect, it } from "vitest";
import { normalizeVersions } from "./versions";

const values = (list: unknown, bound?: unknown) => normalizeVersions(list, bound).map((v) => v.value);

it.each<[string, unknown, unknown, string[]]>([
  ["drops versions above the stable one and fourth-part duplicates", ["1.21.50.7", "1.21.50", "1.20.80", "1.21.60"], "1.21.50.7", ["1.21.50", "1.20.80"]],
  ["sorts numerically, newest first", ["1.21.90", "1.21.100", "1.2.0"], undefined, ["1.21.100", "1.21.90", "1.2.0"]],
  ["accepts records and drops items without numbers", [{ value: "1.20.1" }, "beta", { value: 7 }, "1.x.3"], undefined, ["1.20.1", "1.3"]],
  ["a missing number counts as 0 against the bound", ["1.21.1", "1.21.0"], "1.21", ["1.21.0"]],
  ["an absent or empty list", undefined, undefined, []],
  ["not a list", { versions: [] }, undefined, []],
])("%s", (_name, list, bound, expected) => {
  expect(values(list, bound)).toEqual(expected);
});

it("labels each version with its own text", () => {
  expect(normalizeVersions(["1.21.50.7"])).toEqual([{ value: "1.21.50", label: "1.21.50" }]);
});
