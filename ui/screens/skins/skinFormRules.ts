// The checks the skin pack form shows under its fields. Each answers a catalog key, or null
// when the text passes. They never stop an edit: packaging checks the pack again.

export type FieldProblem = string | null;

/** Groups of ASCII letters and digits, one space between groups, spaces allowed at the end. */
const SKIN_NAME = /^[A-Za-z0-9]+( [A-Za-z0-9]+)* *$/;
const VERSION = /^\d+\.\d+\.\d+$/;

/** `taken`: another skin's name gives the same texture file. */
export function skinNameProblem(name: string, taken = false): FieldProblem {
  if (name === "") return "pack.errors.nameRequired";
  if (!SKIN_NAME.test(name)) return "pack.errors.skinNameInvalid";
  if (taken) return "pack.errors.skinNameTaken";
  return null;
}

export function packNameProblem(name: string): FieldProblem {
  return name.length < 3 || name.length > 30 ? "pack.errors.packNameInvalid" : null;
}

export function packVersionProblem(text: string): FieldProblem {
  if (text.trim() === "") return "pack.errors.versionRequired";
  return VERSION.test(text) ? null : "pack.errors.versionInvalid";
}

/**
 * The version list a typed text stands for: only digits, dots and commas count, a comma is a
 * dot, and each part between dots is a decimal integer ("v1,2.3" gives [1, 2, 3]). Empty parts
 * are left out, so a text on its way ("1.2.") holds the numbers typed so far.
 */
export function parsePackVersion(text: string): number[] {
  return text
    .replace(/[^\d.,]/g, "")
    .replace(/,/g, ".")
    .split(".")
    .filter((part) => part !== "")
    .map((part) => Number.parseInt(part, 10));
}
