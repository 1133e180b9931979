// The pure file formats of a submission: versions, dependencies, language files, skins.json,
// the world pack indexes and the manifests the writers emit. No I/O here, so every byte the
// game reads can be checked in tables.
import { isPlainSegment } from "../model/safePaths";
import type { ManifestMetadata, PackManifest, PackText, SkinEntry } from "../model/types";
import { formatLocalizationSkinName, formatSkinFilePath } from "./skinNames";

/** Every JSON file of a submission is indented by 4 spaces. */
export const toPackJson = (value: unknown): string => JSON.stringify(value, null, 4);

/** Steps 1 to 3 of version normalization: only digits and dots remain. */
export function dottedVersion(value: unknown): string {
  const text = Array.isArray(value) ? value.join(",") : String(value ?? "");
  return text.replace(/[^0-9.,]/g, "").replace(/,/g, ".");
}

/**
 * A version given as a list or text as a list of integers: "1.2.3-beta" gives [1, 2, 3].
 * Empty pieces are dropped, so an unset version ([] or "") gives [] and never [NaN].
 */
export function normalizeVersion(value: unknown): number[] {
  return dottedVersion(value)
    .split(".")
    .filter((piece) => piece !== "")
    .map((piece) => Number.parseInt(piece, 10));
}

type Dependency = Record<string, unknown>;

const isRecord = (value: unknown): value is Dependency =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Keeps the first entry of each uuid (version as integers); entries without a uuid are keyed
 * by `module_name`, where a later entry replaces an earlier one in its place (version dotted).
 */
export function dedupeDependencies(list: readonly unknown[]): unknown[] {
  const kept = new Map<string, unknown>();
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    if (typeof entry.uuid === "string" && entry.uuid !== "") {
      const key = `uuid:${entry.uuid}`;
      if (kept.has(key)) continue;
      kept.set(key, "version" in entry ? { ...entry, version: normalizeVersion(entry.version) } : { ...entry });
    } else {
      const key = `module:${String(entry.module_name ?? "")}`;
      kept.set(key, "version" in entry ? { ...entry, version: dottedVersion(entry.version) } : { ...entry });
    }
  }
  return [...kept.values()];
}

// ----- texts ------------------------------------------------------------------------------

export type LangKind = "map" | "texture" | "skin";

/** The language's file name: "en_US" and "en_US.lang" both give "en_US.lang". */
export const langFileName = (text: Pick<PackText, "packTextLanguage">): string =>
  text.packTextLanguage.endsWith(".lang") ? text.packTextLanguage : `${text.packTextLanguage}.lang`;

/**
 * Whether the language's file name is one plain file name. Languages come from imported
 * archives and stored projects too, and one that is a path ("../../x") is refused, never
 * written.
 */
export const hasPlainLangFileName = (text: Pick<PackText, "packTextLanguage">): boolean =>
  isPlainSegment(langFileName(text));

/** languages.json: one name per text, in order, without ".lang". */
export const languagesJson = (texts: readonly Pick<PackText, "packTextLanguage">[]): string =>
  toPackJson(texts.map((text) => text.packTextLanguage.replaceAll(".lang", "")));

const afterLastDot = (key: string) => key.slice(key.lastIndexOf(".") + 1).trim();

/**
 * A `.lang` file's content. Map and add-on packs end every line with a line feed. Texture
 * packs end without one. Skin packs name the pack and each skin, and carry no description.
 */
export function langContent(kind: LangKind, text: PackText, packName = ""): string {
  const pairs = text.translations.map(({ key, value }) => `${key.trim()}=${value.trim()}`);
  if (kind === "skin") {
    const lines = [
      `skinpack.${packName}=${text.packName.trim()}`,
      ...text.translations.map(({ key, value }) => `skin.${packName}.${afterLastDot(key)}=${value.trim()}`),
    ];
    return lines.map((line) => `${line}\n`).join("");
  }
  const lines = [`pack.name=${text.packName.trim()}`, `pack.description=${text.packDescription.trim()}`, ...pairs];
  return kind === "texture" ? lines.join("\n") : lines.map((line) => `${line}\n`).join("");
}

/**
 * The texts as a pack writes them: blank names and descriptions take the manifest header's (the
 * template's "pack.name" keys). Copies: the project keeps what the user typed, so a run never
 * turns a placeholder into the pack's name.
 */
export function fillEmptyTexts(texts: readonly PackText[], name: unknown, description: unknown): PackText[] {
  return texts.map((text) => ({
    ...text,
    packName: !text.packName?.trim() && typeof name === "string" ? name : text.packName,
    packDescription: !text.packDescription?.trim() && typeof description === "string" ? description : text.packDescription,
  }));
}

// ----- indexes ----------------------------------------------------------------------------

/** world_resource_packs.json / world_behavior_packs.json for one linked pack. */
export const worldPacksJson = (manifest: PackManifest): string =>
  toPackJson([{ version: normalizeVersion(manifest.header.version ?? []), pack_id: manifest.header.uuid }]);

export function skinsJson(skins: readonly Pick<SkinEntry, "name" | "model" | "price">[], packName: string): string {
  return toPackJson({
    skins: skins.map((skin) => ({
      localization_name: formatLocalizationSkinName(skin.name),
      geometry: skin.model === "default" ? "geometry.humanoid.custom" : "geometry.humanoid.customSlim",
      texture: formatSkinFilePath(skin.name, skin.model),
      type: skin.price,
    })),
    serialize_name: packName,
    localization_name: packName,
  });
}

// ----- manifests --------------------------------------------------------------------------

const firstModule = (manifest: PackManifest) => manifest.modules?.[0];

export function skinManifest(manifest: PackManifest, packName: string): object {
  const module = firstModule(manifest);
  return {
    header: {
      name: `skinpack.${packName}`,
      uuid: manifest.header.uuid,
      version: normalizeVersion(manifest.header.version ?? []),
    },
    modules: [{ version: normalizeVersion(module?.version ?? []), type: "skin_pack", uuid: module?.uuid }],
    format_version: 1,
    metadata: manifest.metadata,
  };
}

export function textureManifest(manifest: PackManifest): object {
  const [first, ...further] = manifest.modules ?? [];
  const seen = new Set<string>();
  const rest = further
    .filter((module) => {
      if (seen.has(module.uuid)) return false;
      seen.add(module.uuid);
      return true;
    })
    .map((module) => ({ version: normalizeVersion(module.version), type: module.type, uuid: module.uuid }));
  return {
    header: {
      name: "pack.name",
      uuid: manifest.header.uuid,
      version: normalizeVersion(manifest.header.version ?? []),
      description: "pack.description",
      min_engine_version: manifest.header.min_engine_version,
    },
    modules: [{ version: normalizeVersion(first?.version ?? []), type: "resources", uuid: first?.uuid }, ...rest],
    format_version: manifest.format_version <= 1 ? 2 : manifest.format_version,
    dependencies: [...(manifest.dependencies ?? [])],
    metadata: manifest.metadata,
  };
}

function addonHeader(manifest: PackManifest): object {
  const { name, description, uuid, pack_scope, version, min_engine_version } = manifest.header;
  return { name, description, uuid, pack_scope, version, min_engine_version };
}

const addonMetadata = (metadata: ManifestMetadata | undefined) => ({
  authors: metadata?.authors,
  license: metadata?.license,
  url: metadata?.url,
  product_type: "addon",
});

export function addonResourceManifest(manifest: PackManifest): object {
  return {
    format_version: manifest.format_version,
    header: addonHeader(manifest),
    modules: manifest.modules,
    dependencies: manifest.dependencies,
    metadata: addonMetadata(manifest.metadata),
  };
}

/** The behavior pack keeps every metadata key; the four set ones follow them. */
export function addonBehaviorManifest(manifest: PackManifest): object {
  const rest: ManifestMetadata = { ...manifest.metadata };
  for (const key of ["authors", "license", "url", "product_type"]) delete rest[key];
  return {
    format_version: manifest.format_version,
    header: addonHeader(manifest),
    modules: manifest.modules,
    dependencies: manifest.dependencies,
    metadata: { ...rest, ...addonMetadata(manifest.metadata) },
  };
}

// ----- authors ----------------------------------------------------------------------------

export type AuthorsMode = "OVERRIDE" | "MERGE" | "KEEP";

/** The authors a manifest gets from its own list E and the configured list S. */
export function mergeAuthors(existing: readonly string[] | undefined, configured: readonly string[], mode: AuthorsMode): string[] {
  if (existing === undefined) return [...configured];
  if (mode === "MERGE") {
    const seen = new Set<string>();
    const merged: string[] = [];
    for (const name of [...existing, ...configured]) {
      const key = name.toLowerCase();
      if (!name || seen.has(key)) continue;
      seen.add(key);
      merged.push(name);
    }
    return merged;
  }
  if (mode === "KEEP") return existing.length === 0 && configured.length > 0 ? [...configured] : [...existing];
  return [...configured];
}
