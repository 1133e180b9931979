// Identifiers, versions and the behavior/resource link of a world, dynamic world or add-on,
// prepared in the project record before anything is written.
import { getUUIDs } from "../../services/uuids";
import type { CheckResult } from "../../model/results";
import type { ManifestHeader, PackManifest, PackRecord } from "../../model/types";
import { dedupeDependencies, normalizeVersion } from "../packFormats";

export const DEFAULT_VERSION: readonly number[] = [1, 0, 0];
export const DEFAULT_MIN_ENGINE_VERSION: readonly number[] = [1, 20, 0];

interface MapLike {
  world?: PackRecord;
  behaviorPack?: PackRecord;
  resourcePack?: PackRecord;
}

/** Gives the header and the first module each a fresh uuid where theirs is empty. */
export async function fillMissingUUIDs(manifest: PackManifest): Promise<void> {
  const module = manifest.modules?.[0];
  const [headerUUID, moduleUUID] = await getUUIDs(2);
  if (!manifest.header.uuid) manifest.header.uuid = headerUUID;
  if (module && !module.uuid) module.uuid = moduleUUID;
}

type VersionField = "version" | "min_engine_version";

/**
 * Normalizes a version in place. An unset version would be written as an empty or null list
 * the game refuses: an unforced run stops with the form's message, a forced one writes a default.
 */
function fixVersion(
  target: ManifestHeader | { version?: unknown },
  field: VersionField,
  label: string,
  force: boolean,
): CheckResult {
  const holder = target as Record<string, unknown>;
  const version = normalizeVersion(holder[field] ?? []);
  if (version.length > 0 && version.every(Number.isFinite)) {
    holder[field] = version;
    return { success: true };
  }
  const isEngine = field !== "version";
  if (!force) {
    return {
      success: false,
      message: isEngine ? "pack.errors.mapPackNeedsMinEngineVersion" : "pack.errors.mapPackNeedsVersion",
      type: label,
    };
  }
  holder[field] = [...(isEngine ? DEFAULT_MIN_ENGINE_VERSION : DEFAULT_VERSION)];
  return { success: true };
}

const firstFailure = (results: CheckResult[]): CheckResult =>
  results.find((result) => !result.success) ?? { success: true };

async function fixWorld(world: PackRecord, force: boolean): Promise<CheckResult> {
  const { header, modules } = world.manifest;
  const module = modules?.[0];
  if (!header.uuid || (module && (!module.uuid || module.uuid === header.uuid))) {
    const [headerUUID, moduleUUID] = await getUUIDs(2);
    // Equal identifiers are replaced together; otherwise only the empty one is filled.
    if (module && module.uuid && module.uuid === header.uuid) {
      header.uuid = headerUUID;
      module.uuid = moduleUUID;
    } else {
      if (!header.uuid) header.uuid = headerUUID;
      if (module && !module.uuid) module.uuid = moduleUUID;
    }
  }
  const results = [];
  if (module) results.push(fixVersion(module, "version", "bw.worldPack", force));
  results.push(fixVersion(header, "version", "bw.worldPack", force));
  if (header.base_game_version !== undefined) {
    // The template leaves it unset and no form fills it; an unset one is left out rather than
    // written as a list the game cannot read.
    const base = normalizeVersion(header.base_game_version);
    if (base.length > 0) header.base_game_version = base;
    else delete header.base_game_version;
  }
  return firstFailure(results);
}

async function fixLinkedPack(pack: PackRecord, label: string, force: boolean): Promise<CheckResult> {
  const { header, modules } = pack.manifest;
  const [headerUUID, moduleUUID] = await getUUIDs(2);
  if (!header.uuid) header.uuid = headerUUID;
  const results = [fixVersion(header, "version", label, force), fixVersion(header, "min_engine_version", label, force)];
  const module = modules?.[0];
  if (module) {
    results.push(fixVersion(module, "version", label, force));
    if (!module.uuid) module.uuid = moduleUUID;
  }
  return firstFailure(results);
}

/**
 * Puts the link to `other` into `dependencies`: an entry already naming it has its version
 * updated in place, otherwise the link goes first. Every other entry stays.
 */
function linkTo(manifest: PackManifest, other: PackManifest): void {
  const dependencies = manifest.dependencies ?? [];
  const link = { uuid: other.header.uuid, version: other.header.version };
  const existing = dependencies.find(
    (entry) => typeof entry === "object" && entry !== null && (entry as { uuid?: unknown }).uuid === link.uuid,
  ) as Record<string, unknown> | undefined;
  if (existing) existing.version = link.version;
  else dependencies.unshift(link);
  manifest.dependencies = dedupeDependencies(dependencies);
}

/** Prepares the manifests of the pack in the record; fails only on an unset version, unforced. */
export async function fixPackManifests(pack: MapLike, force = false): Promise<CheckResult> {
  const results: CheckResult[] = [];
  if (pack.world) results.push(await fixWorld(pack.world, force));
  if (pack.behaviorPack) results.push(await fixLinkedPack(pack.behaviorPack, "bw.bp", force));
  if (pack.resourcePack) results.push(await fixLinkedPack(pack.resourcePack, "bw.rp", force));
  const failure = firstFailure(results);
  if (!failure.success) return failure;
  if (pack.behaviorPack && pack.resourcePack) {
    linkTo(pack.behaviorPack.manifest, pack.resourcePack.manifest);
    linkTo(pack.resourcePack.manifest, pack.behaviorPack.manifest);
  }
  return { success: true };
}

/**
 * A skin or texture pack's header version, normalized in the record. Unset, an unforced run
 * refuses with `message` and a forced one writes 1.0.0. An unset minimum engine version is
 * left out rather than written as an empty list.
 */
export function fixHeaderVersion(manifest: PackManifest, force: boolean, message: string): CheckResult {
  const { header } = manifest;
  const version = normalizeVersion(header.version ?? []);
  if (version.length === 0) {
    if (!force) return { success: false, message };
    header.version = [...DEFAULT_VERSION];
  } else header.version = version;
  if (header.min_engine_version !== undefined && normalizeVersion(header.min_engine_version).length === 0) {
    delete header.min_engine_version;
  }
  return { success: true };
}
