// The world container that the world and dynamic-world pages write back after each edit, with
// two defaults filled in. A world made for game versions before 1.17 is raised to the latest
// listed version (base game version of the world, minimum engine version of its packs),
// since such versions are no longer accepted; any other version is left as the user set it.
// A container without a world gets the default world, made for the latest version.
//
// Pure: the project is never changed. A container that needs no upgrade comes back as a new
// container holding the same records; an upgraded record is a new record.
import { DEFAULT_WORLD_PACK, fromTemplate } from "../../model/templates";
import type { PackRecord, Project, WorldContainer } from "../../model/types";

/** Below this minor version, a "1.x.0" version is raised. */
const OLDEST_KEPT_MINOR = 17;

/** The first listed version split at "." into integers, or null while the list is empty. */
export function latestVersionOf(versions: ReadonlyArray<{ value: string }> | null | undefined): number[] | null {
  const first = versions?.[0]?.value;
  return first ? first.split(".").map((part) => Number.parseInt(part, 10)) : null;
}

/** A three-part version 1.x.0 with x below 17. */
export function isOutdatedVersion(version: unknown): boolean {
  return (
    Array.isArray(version) &&
    version.length === 3 &&
    version[0] === 1 &&
    typeof version[1] === "number" &&
    version[1] < OLDEST_KEPT_MINOR &&
    version[2] === 0
  );
}

type HeaderVersion = "base_game_version" | "min_engine_version";

/** The record with its header's `field` replaced by `latest` when that is outdated. */
function upgraded(record: PackRecord, field: HeaderVersion, latest: readonly number[]): PackRecord {
  const header = record.manifest?.header;
  if (!header || !isOutdatedVersion(header[field])) return record;
  return { ...record, manifest: { ...record.manifest, header: { ...header, [field]: [...latest] } } };
}

/** The template world, made for `latest`. */
function defaultWorld(latest: readonly number[]): PackRecord {
  const world = fromTemplate<PackRecord>(DEFAULT_WORLD_PACK.world!);
  world.manifest.header.base_game_version = [...latest];
  return world;
}

/**
 * The project's world container (`worldPack`, else `dynamicWorldPack`) with outdated versions
 * raised to `latestVersion`, or a container holding only a default world when there is no
 * world. Without a latest version (the version list is not known yet), an empty container.
 */
export function applyDefaultValues(project: Project, latestVersion: readonly number[] | null | undefined): WorldContainer {
  if (!latestVersion?.length) return {};
  const container = project.worldPack ?? project.dynamicWorldPack;
  if (!container?.world) return { world: defaultWorld(latestVersion) };
  const next: WorldContainer = { ...container, world: upgraded(container.world, "base_game_version", latestVersion) };
  if (container.resourcePack) next.resourcePack = upgraded(container.resourcePack, "min_engine_version", latestVersion);
  if (container.behaviorPack) next.behaviorPack = upgraded(container.behaviorPack, "min_engine_version", latestVersion);
  return next;
}
