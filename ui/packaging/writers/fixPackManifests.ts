// Identifiers, versions and the behavior/resource link of a world, dynamic world or add-on,
// worked out before anything is written. Each function takes the manifests it is given as read
// only and answers fixed copies, which the writer writes and hands back as its changes.
import type { CheckResult } from "../../model/results";
import type { ManifestHeader, PackManifest, PackRecord } from "../../model/types";
import { dedupeDependencies, normalizeVersion } from "../packFormats";

export const DEFAULT_VERSION: readonly number[] = [1, 0, 0];
export const DEFAULT_MIN_ENGINE_VERSION: readonly number[] = [1, 20, 0];

/** `count` fresh identifiers, or empty strings when none can be had. */
export type UUIDSource = (count: number) => Promise<string[]>;

interface MapLike {
  world?: PackRecord;
  behaviorPack?: PackRecord;
  resourcePack?: PackRecord;
}

/** A copy the fixes below may change freely; the manifest handed in stays as it was. */
const copyOf = (manifest: PackManifest): PackManifest => structuredClone(manifest);

/** The manifest with the header and the first module each given a fresh uuid where theirs is empty. */
export async function fillMissingUUIDs(manifest: PackManifest, uuids: UUIDSource): Promise<PackManifest> {
  const next = copyOf(manifest);
  const module = next.modules?.[0];
  const [headerUUID, moduleUUID] = await uuids(2);
  if (!next.header.uuid) next.header.uuid = headerUUID;
  if (module && !module.uuid) module.uuid = moduleUUID;
  return next;
}

type VersionField = "version" | "min_engine_version";

/**
 * Normalizes a version of a copy being fixed. An unset version would be written as an empty or
 * null list the game refuses: an unforced run stops with the form's message, a forced one
 * writes a default.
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

async function fixWorld(manifest: PackManifest, force: boolean, uuids: UUIDSource): Promise<CheckResult> {
  const { header, modules } = manifest;
  const module = modules?.[0];
  if (!header.uuid || (module && (!module.uuid || module.uuid === header.uuid))) {
    const [headerUUID, moduleUUID] = await uuids(2);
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

async function fixLinkedPack(manifest: PackManifest, label: string, force: boolean, uuids: UUIDSource): Promise<CheckResult> {
  const { header, modules } = manifest;
  const [headerUUID, moduleUUID] = await uuids(2);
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
 * updated where it stands, otherwise the link goes first. Every other entry stays.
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

/**
 * The pack with its manifests prepared; fails only on an unset version, unforced. The pack
 * comes back with what was fixed even then, as identifiers once made are kept.
 */
export async function fixPackManifests<Pack extends MapLike>(
  pack: Pack,
  options: { force: boolean; uuids: UUIDSource },
): Promise<{ result: CheckResult; pack: Pack }> {
  const { force, uuids } = options;
  const world = pack.world && copyOf(pack.world.manifest);
  const behavior = pack.behaviorPack && copyOf(pack.behaviorPack.manifest);
  const resource = pack.resourcePack && copyOf(pack.resourcePack.manifest);
  const results: CheckResult[] = [];
  if (world) results.push(await fixWorld(world, force, uuids));
  if (behavior) results.push(await fixLinkedPack(behavior, "bw.bp", force, uuids));
  if (resource) results.push(await fixLinkedPack(resource, "bw.rp", force, uuids));
  const result = firstFailure(results);
  if (result.success && behavior && resource) {
    linkTo(behavior, resource);
    linkTo(resource, behavior);
  }
  const fixed: Pack = { ...pack };
  if (pack.world && world) fixed.world = { ...pack.world, manifest: world };
  if (pack.behaviorPack && behavior) fixed.behaviorPack = { ...pack.behaviorPack, manifest: behavior };
  if (pack.resourcePack && resource) fixed.resourcePack = { ...pack.resourcePack, manifest: resource };
  return { result, pack: fixed };
}

/**
 * A skin or texture pack's manifest with its header version normalized. Unset, an unforced run
 * refuses with `message` and a forced one writes 1.0.0. An unset minimum engine version is
 * left out rather than written as an empty list.
 */
export function fixHeaderVersion(
  manifest: PackManifest,
  force: boolean,
  message: string,
): { result: CheckResult; manifest: PackManifest } {
  const version = normalizeVersion(manifest.header.version ?? []);
  if (version.length === 0 && !force) return { result: { success: false, message }, manifest };
  const next = copyOf(manifest);
  const { header } = next;
  header.version = version.length === 0 ? [...DEFAULT_VERSION] : version;
  if (header.min_engine_version !== undefined && normalizeVersion(header.min_engine_version).length === 0) {
    delete header.min_engine_version;
  }
  return { result: { success: true }, manifest: next };
}
