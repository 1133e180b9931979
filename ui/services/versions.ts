// Game versions offered by the version fields: normalised to "major.minor.patch", newest
// first, without duplicates and without anything above the stable version.
import { isShellApp } from "../shell/core";
import { commands } from "../shell/commands";
import { withTimeout } from "./timeout";

export interface VersionOption {
  value: string;
  label: string;
}

/** What the host's `get_bedrock_windows_versions` answers. */

/** The host fetches with its own time-out; this one only guards against a stuck call. */
const VERSIONS_TIMEOUT_MS = 15_000;

function versionNumbers(item: unknown): number[] {
  const text =
    typeof item === "string"
      ? item
      : item !== null && typeof item === "object" && typeof (item as { value?: unknown }).value === "string"
        ? (item as { value: string }).value
        : "";
  return text
    .split(".")
    .map((part) => Number.parseInt(part, 10))
    .filter((n) => !Number.isNaN(n))
    .slice(0, 3);
}

/** Pairwise comparison, a missing number counting as 0. */
export function compareVersions(a: readonly number[], b: readonly number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const difference = (a[i] ?? 0) - (b[i] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

/** The normalised list: each item a string or a record with `value`; `bound` is optional. */
export function normalizeVersions(list: unknown, bound?: unknown): VersionOption[] {
  if (!Array.isArray(list) || list.length === 0) return [];
  const limit = bound === undefined || bound === null ? [] : versionNumbers(bound);
  const seen = new Set<string>();
  const kept: number[][] = [];
  for (const item of list) {
    const numbers = versionNumbers(item);
    if (numbers.length === 0) continue;
    if (limit.length && compareVersions(numbers, limit) > 0) continue;
    const text = numbers.join(".");
    if (seen.has(text)) continue;
    seen.add(text);
    kept.push(numbers);
  }
  return kept
    .sort((a, b) => compareVersions(b, a))
    .map((numbers) => numbers.join("."))
    .map((text) => ({ value: text, label: text }));
}

/**
 * The current version list from the host, or null when there is none. Outside the desktop
 * app there is no host to fetch through, so there is no list either.
 */
export async function fetchGameVersions(): Promise<VersionOption[] | null> {
  if (!isShellApp()) return null;
  const reply = await withTimeout(
    commands.getBedrockWindowsVersions(),
    VERSIONS_TIMEOUT_MS,
    "get_bedrock_windows_versions",
  );
  if (!reply || !Array.isArray(reply.versions)) return null;
  return normalizeVersions(reply.versions, reply.stable);
}
