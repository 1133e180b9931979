// Names that become file or folder names, and the rule that keeps a project's files inside its
// folder. Skin names, text languages and pack folder names come from the user, from imported
// archives and from stored projects, so none of them may steer a write or a delete elsewhere.
//
// A name joined into a path must be one plain segment: a "/" or "\" would make it a path (the
// backslash on the file systems where it separates, and in archives unpacked there), "." and
// ".." name a folder or its parent, NUL and the other control characters are refused by file
// systems or garble listings, and a leading "-" reads as an option to the command-line tools
// people run over a submission's files. Callers choose per name whether a name that is not
// plain is refused (an error the user sees) or made plain (`toPlainSegment`).
//
// Every path a packaging run or an editing action writes or deletes is then checked to lie
// strictly below the project's folder (`requireInside`), so a name that slipped past its own
// check still cannot leave it. Pure: no file system, POSIX path arithmetic as the host uses.
import { normalize } from "../shell/path";

export type SegmentProblem = "empty" | "separator" | "dots" | "control" | "leadingDash";

const SEPARATOR = /[/\\]/;
// The C0 and C1 control characters and DEL.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const NOT_PLAIN = /[/\\\u0000-\u001f\u007f-\u009f]/g;

/** Why `name` is not one plain path segment, or null when it is. */
export function segmentProblem(name: string): SegmentProblem | null {
  if (name === "") return "empty";
  if (SEPARATOR.test(name)) return "separator";
  if (name === "." || name === "..") return "dots";
  if (CONTROL.test(name)) return "control";
  if (name.startsWith("-")) return "leadingDash";
  return null;
}

export const isPlainSegment = (name: string): boolean => segmentProblem(name) === null;

/**
 * `name` as a plain segment: separators and control characters become "_", and so does a
 * leading "-". A name that is empty, "." or ".." gives `fallback`, which must be plain itself.
 */
export function toPlainSegment(name: string, fallback: string): string {
  const plain = name.replace(NOT_PLAIN, "_").replace(/^-/, "_");
  return plain === "" || plain === "." || plain === ".." ? fallback : plain;
}

/** A name that would not stay one segment of the folder it was meant for. */
export class UnsafeNameError extends Error {
  constructor(
    readonly segment: string,
    readonly problem: SegmentProblem,
  ) {
    super(`not a plain file name (${problem}): ${JSON.stringify(segment)}`);
  }
}

/** A path that would lie outside the folder a run may touch. */
export class PathOutsideError extends Error {
  constructor(
    readonly path: string,
    readonly root: string,
  ) {
    super(`refusing a path outside ${root}: ${path}`);
  }
}

const withoutTrailingSlash = (path: string) => (path.length > 1 ? path.replace(/\/+$/, "") : path);

/**
 * Whether the absolute `path` lies strictly below the absolute `root` once "." and ".." are
 * resolved. A backslash counts as a separator here, so a name that would climb where it is
 * one never passes.
 */
export function isStrictlyInside(root: string, path: string): boolean {
  if (!root.startsWith("/") || !path.startsWith("/")) return false;
  const base = withoutTrailingSlash(normalize(root.replace(/\\/g, "/")));
  const resolved = withoutTrailingSlash(normalize(path.replace(/\\/g, "/")));
  const prefix = base === "/" ? "/" : `${base}/`;
  return resolved.startsWith(prefix) && resolved.length > prefix.length;
}

/** `path` normalised, when it lies strictly below `root`; throws PathOutsideError otherwise. */
export function requireInside(root: string, path: string): string {
  if (!isStrictlyInside(root, path)) throw new PathOutsideError(path, root);
  return normalize(path);
}

/** `folder` + "/" + `name`, where `name` must be one plain segment; throws UnsafeNameError. */
export function childPath(folder: string, name: string): string {
  const problem = segmentProblem(name);
  if (problem) throw new UnsafeNameError(name, problem);
  const base = withoutTrailingSlash(folder);
  return base.endsWith("/") ? `${base}${name}` : `${base}/${name}`;
}
