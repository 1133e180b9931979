// How typed and pasted text becomes tags.

const SEPARATORS = /[\n\t#?=&,./-]+/;
const EDGES = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;

/** The tags a pasted text holds: split at separators, trimmed to letters and digits at both ends. */
export function tagsFromPaste(text: string): string[] {
  return text
    .split(SEPARATORS)
    .map((piece) => piece.replace(EDGES, ""))
    .filter((piece) => piece.length > 0);
}

/** `list` with each new tag appended once; the same array when nothing was new. */
export function withTags(list: readonly string[], tags: readonly string[]): string[] {
  const next = [...list];
  for (const tag of tags) if (!next.includes(tag)) next.push(tag);
  return next.length === list.length ? (list as string[]) : next;
}
