// Where a project's art files may be touched. Art paths, `local_path`s and skin file paths can
// come from imported archives and skins.json, so they are untrusted: a path with a ".."
// component is refused, a relative path is taken inside the project's output root, and an
// absolute path only when it already lies there (where the app itself writes its files).
import { isStrictlyInside } from "../model/safePaths";
import { isAbsolute, join, normalize } from "../shell/path";
import { projectFolder } from "../services/dataPaths";

export const DEFAULT_PARTNER_ART_NAME = "defaultPartnerArt.jpg";

/** "Projects/<uuid>/out" under the application data folder. */
export async function projectOutRoot(uuid: string): Promise<string> {
  return join(await projectFolder(uuid), "out");
}

export function hasParentSegment(path: string): boolean {
  return path.split(/[\\/]/).includes("..");
}

/**
 * The absolute path of `path` inside the output root `outRoot`, or null when the path is empty,
 * climbs with "..", or is absolute and lies outside the root.
 */
export function resolveInsideOut(outRoot: string, path: string): string | null {
  if (!path || hasParentSegment(path)) return null;
  const root = normalize(outRoot).replace(/\/$/, "");
  const resolved = isAbsolute(path) ? normalize(path) : join(root, path);
  return resolved === root || isStrictlyInside(root, resolved) ? resolved.replace(/\/$/, "") : null;
}

/**
 * Deletions stay strictly below the output root, and never take the root itself or its
 * "Content" folder (the imported packs).
 */
export function deletablePath(outRoot: string, path: string): string | null {
  const resolved = resolveInsideOut(outRoot, path);
  const root = normalize(outRoot).replace(/\/$/, "");
  if (!resolved || resolved === root || resolved === join(root, "Content")) return null;
  return resolved;
}

/** The shared default partner art is never deleted by a project. */
export function namesDefaultPartnerArt(...names: Array<string | null | undefined>): boolean {
  return names.some((name) => !!name && name.includes(DEFAULT_PARTNER_ART_NAME));
}
