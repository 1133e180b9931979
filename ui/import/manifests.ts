// Reading an imported pack's manifest.json into the manifest its record keeps. Every member of
// the file is kept; what packaging needs and a creator may have left out (UUIDs, name,
// description) is filled in. A manifest that is missing, unreadable or not a JSON object never
// stops an import: the pack gets the default manifest of its kind, and the failure is logged.
//
// Each read takes two fresh UUIDs: the first for the header, the second for the modules.
import type { ManifestModule, PackManifest } from "../model/types";
import { error as logError } from "../services/logger";
import { getUUIDs } from "../services/uuids";
import { readEntryText } from "./entryPaths";
import type { ImportReadSource } from "./source";
import { isRecord } from "../model/records";

export type ManifestKind = "behaviorPack" | "resourcePack" | "world" | "dynamicWorld" | "skinPack";

/** Where fresh UUIDs come from; the UUID service in the app, a fixed list in tests. */
export type UuidSource = (count: number) => Promise<string[]>;

const DEFAULT_NAME = "pack.name";
const DEFAULT_DESCRIPTION = "pack.description";

/** The log line of a manifest that could not be read; skin packs log none. */
const FAILURE_LOG: Readonly<Record<ManifestKind, string | null>> = {
  behaviorPack: "[importing] [extractBehaviorManifest] → Error importing behavior pack manifest",
  resourcePack: "[importing] [extractResourceManifest] → Error importing resource pack manifest",
  world: "[importing] [extrackManifest] → Error importing world pack manifest",
  dynamicWorld: "[importing] [extractManifest] → Error importing world pack",
  skinPack: null,
};

/** The manifest a pack of `kind` gets when its own cannot be read. */
export function defaultManifest(kind: ManifestKind, headerUuid: string, moduleUuid: string): PackManifest {
  switch (kind) {
    case "behaviorPack":
    case "resourcePack":
      return {
        format_version: 2,
        header: {
          name: DEFAULT_NAME,
          description: DEFAULT_DESCRIPTION,
          uuid: headerUuid,
          version: [1, 0, 0],
          min_engine_version: [1, 20, 0],
        },
        modules: [{ type: kind === "behaviorPack" ? "data" : "resources", uuid: moduleUuid, version: [1, 0, 0] }],
        dependencies: [],
        metadata: {},
      };
    case "world":
    case "dynamicWorld":
      return {
        format_version: 2,
        header: {
          name: DEFAULT_NAME,
          description: DEFAULT_DESCRIPTION,
          uuid: headerUuid,
          version: [1, 0, 0],
          base_game_version: [1, 20, 0],
          lock_template_options: true,
          ...(kind === "dynamicWorld" ? { allow_random_seed: true } : {}),
        },
        modules: [{ type: "world_template", uuid: moduleUuid, version: [1, 0, 0] }],
        metadata: {},
      };
    case "skinPack":
      return {
        format_version: 1,
        header: { name: "Default Skin Pack", uuid: headerUuid, version: [1, 0, 0] },
        modules: [{ version: [1, 0, 0], type: "skin_pack", uuid: moduleUuid }],
        metadata: {},
      };
  }
}


/**
 * The parsed manifest `text` with its gaps filled. Skin pack manifests get only the header UUID,
 * the first module's UUID and the name. Throws when the text is not a JSON object.
 */
export function fillManifest(text: string, kind: ManifestKind, headerUuid: string, moduleUuid: string): PackManifest {
  const parsed: unknown = JSON.parse(text);
  if (!isRecord(parsed)) throw new Error("The manifest is not a JSON object");
  const header = isRecord(parsed.header) ? { ...parsed.header } : {};
  const modules: unknown[] = Array.isArray(parsed.modules) ? [...parsed.modules] : [];
  const withUuid = (module: unknown) =>
    isRecord(module) && !module.uuid ? { ...module, uuid: moduleUuid } : module;

  if (!header.uuid) header.uuid = headerUuid;
  if (!header.name) header.name = DEFAULT_NAME;
  if (kind === "skinPack") {
    if (modules.length > 0) modules[0] = withUuid(modules[0]);
  } else {
    if (!header.description) header.description = DEFAULT_DESCRIPTION;
    modules.forEach((module, index) => (modules[index] = withUuid(module)));
  }
  const manifest = { ...parsed, header, modules: modules as ManifestModule[] } as PackManifest;
  if (kind === "resourcePack") manifest.format_version = 2;
  return manifest;
}

/**
 * The manifest at `path` (already restored to a path of the source) for a pack of `kind`; the
 * default manifest, logged, when the entry is missing, unreadable or invalid.
 */
export async function readManifest(
  source: ImportReadSource,
  path: string,
  kind: ManifestKind,
  uuids: UuidSource = getUUIDs,
): Promise<PackManifest> {
  const [headerUuid = "", moduleUuid = ""] = await uuids(2);
  try {
    const text = path ? await readEntryText(source, path) : null;
    if (text === null) throw new Error(`Manifest file not found: ${path}`);
    return fillManifest(text, kind, headerUuid, moduleUuid);
  } catch (err) {
    const log = FAILURE_LOG[kind];
    if (log) void logError(log, err);
    return defaultManifest(kind, headerUuid, moduleUuid);
  }
}
