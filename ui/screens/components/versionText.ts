// Versions as the pack forms show and store them: a manifest holds a list of integers, a field
// shows them joined with ".". While the user types, the text may not be a whole version yet
// ("1.2." on the way to "1.2.0"): the record then holds the numbers typed so far and the field
// keeps the text as typed, so neither the dot nor a leading zero vanishes under the cursor.
// A text of three dot-separated numbers always gives exactly those three integers.

const DIGITS = /^\d+$/;

/** Only digits and dots: what a version field lets the user type. */
export function isVersionInput(text: string): boolean {
  return /^[\d.]*$/.test(text);
}

/** The integers of the parts that are decimal numbers; empty or other parts are left out. */
export function parseVersionText(text: string): number[] {
  return text
    .split(".")
    .map((part) => part.trim())
    .filter((part) => DIGITS.test(part))
    .map((part) => Number.parseInt(part, 10));
}

/** The list joined with "."; nothing stored shows as an empty field. */
export function formatVersion(version: readonly number[] | null | undefined): string {
  return version?.join(".") ?? "";
}

/** Whether a field showing `draft` already stands for `value`: then the draft stays as typed. */
export function sameVersion(draft: string, value: string): boolean {
  return draft === value || formatVersion(parseVersionText(draft)) === value;
}

/** Exactly three dot-separated parts, each a decimal number. */
export function isCompleteVersion(text: string): boolean {
  const parts = text.split(".");
  return parts.length === 3 && parts.every((part) => DIGITS.test(part.trim()));
}

export type VersionProblem = "pack.errors.invalidVersion" | "pack.errors.doesntExistVersionInList";

/** The catalog key of the warning a version field shows under itself. */
export function versionProblem(text: string): VersionProblem {
  return isCompleteVersion(text) ? "pack.errors.doesntExistVersionInList" : "pack.errors.invalidVersion";
}

