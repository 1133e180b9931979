// The retention sweep: project folders older than the configured number of days are removed.
import { exists, readDir, remove, stat } from "../shell/fs";
import { join } from "../shell/path";
import { localProjectsFolder } from "../services/dataPaths";

const DAY_MS = 86_400_000;

/** A usable retention: a finite number of days, at least 1. Anything else removes nothing. */
export function retentionDays(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value >= 1 ? value : null;
}

export interface SweepOptions {
  days: unknown;
  /** The current project's folder name; never removed, whatever its age. */
  keep?: string | null;
  now?: number;
}

/**
 * Starts removing every old project folder and resolves with their names once the removals
 * have started (not finished: their failures are ignored).
 */
export async function sweepProjectFolders({ days, keep, now = Date.now() }: SweepOptions): Promise<string[]> {
  const limit = retentionDays(days);
  if (limit === null) return [];
  const folder = await localProjectsFolder();
  if (!(await exists(folder))) return [];
  const removed: string[] = [];
  for (const entry of await readDir(folder)) {
    if (!entry.isDirectory || entry.name === keep) continue;
    const path = join(folder, entry.name);
    const info = await stat(path).catch(() => null);
    if (!info || !Number.isFinite(info.mtime)) continue;
    if (now - info.mtime > limit * DAY_MS) {
      removed.push(entry.name);
      void remove(path, { recursive: true }).catch(() => undefined);
    }
  }
  return removed;
}
