// The entry paths an import analyses: what the analysis may see of a chosen archive or folder.
//
// Paths are "/"-separated and relative to the archive root or the chosen folder. Two kinds of
// names never reach the analysis:
// - the litter macOS leaves in archives and folders ("__MACOSX/" copies, "._" resource forks,
//   ".DS_Store"), dropped by the same substring tests the host's extraction and copy use, so
//   the analysis describes exactly what lands in the project;
// - hostile names, which the analysis would otherwise turn into paths to read and folders to
//   write: absolute names ("/x", or a drive letter as in "C:/x"), names holding a backslash
//   (a separator where the content may be unpacked later) and names with a ".." component.
//   The host refuses these when it extracts, so analysing them would only describe content
//   that never arrives.
// The listing order is kept: several analysis flags depend on it.
const LITTER = ["__MACOSX/", "/._", ".DS_Store"] as const;
const DRIVE_LETTER = /^[A-Za-z]:/;

/** Whether `name` is operating-system litter that an import leaves out. */
export function isLitterEntry(name: string): boolean {
  for (const marker of LITTER) if (name.includes(marker)) return true;
  return false;
}

/**
 * Whether a "/"-separated component of `name` is "..". Found by position, not by splitting: an
 * import asks this of every one of a world's thousands of names, and splitting each into its
 * components was the largest cost of the analysis in the web view's engine.
 */
const hasParentComponent = (name: string) =>
  name === ".." || name.startsWith("../") || name.endsWith("/..") || name.includes("/../");

/** Whether `name` could point outside the folder it is unpacked or copied into. */
export function isHostileEntry(name: string): boolean {
  return name.startsWith("/") || DRIVE_LETTER.test(name) || name.includes("\\") || hasParentComponent(name);
}

/** The names an import analyses, in listing order: litter and hostile names dropped. */
export function importEntryPaths(names: readonly string[]): string[] {
  return names.filter((name) => !isLitterEntry(name) && !isHostileEntry(name));
}
