import { describe, expect, it } from "vitest";
import { connectorColor, stepColor } from "./stepColors";

describe("step bar colours", () => {
  it.each([
    // index, current, passes, button, connector after it
    [1, 1, false, "current", "ahead"],
    [1, 1, true, "current", "ahead"],
    [1, 3, true, "passed", "passed"],
    [2, 3, false, "failed", "failed"],
    [3, 3, false, "current", "ahead"],
    [4, 3, true, "ahead", "ahead"],
  ] as const)("step %i with the user on %i (passes: %s)", (index, current, passes, button, line) => {
    expect(stepColor(index, current, passes)).toBe(button);
    expect(connectorColor(index, current, passes)).toBe(line);
  });
});
