// Colours of the step bar: where the user is, and whether the steps behind pass their checks.

export type StepColor = "current" | "passed" | "failed" | "ahead";

/** Colour of the step button at `index` (1 and up) with the user on `current`. */
export function stepColor(index: number, current: number, passes: boolean): StepColor {
  if (index === current) return "current";
  if (index < current) return passes ? "passed" : "failed";
  return "ahead";
}

/** The connector after a button keeps its colour, but turns dark blue from the current step on. */
export function connectorColor(index: number, current: number, passes: boolean): StepColor {
  return index >= current ? "ahead" : stepColor(index, current, passes);
}

export const STEP_COLOR_CLASSES: Record<StepColor, { button: string; line: string }> = {
  current: { button: "bg-raspberry", line: "bg-raspberry" },
  passed: { button: "bg-raspberry", line: "bg-raspberry" },
  failed: { button: "bg-shape-yellow text-nearly-black", line: "bg-shape-yellow" },
  ahead: { button: "bg-night-skye", line: "bg-night-skye" },
};
