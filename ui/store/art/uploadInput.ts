// The files an upload action received: a file input's change event or a plain list.
import type { ArtFilesInput } from "./artTypes";

function isEvent(input: ArtFilesInput): input is Extract<ArtFilesInput, { target: unknown }> {
  return typeof input === "object" && input !== null && "target" in input;
}

/** With source "form" the event's chosen files, otherwise the list itself. */
export function filesFrom(input: ArtFilesInput | null | undefined, source: string): File[] {
  if (!input) return [];
  if (source === "form" || isEvent(input)) {
    return isEvent(input) ? Array.from(input.target?.files ?? []) : [];
  }
  return Array.from(input);
}
