// What the pack forms read from a pack record: whether the pack is loaded, the version lists
// their fields show and flag, and the texture pack's texts, which are edited in every
// language at once. Pure: records in, values or new records out.
import { ImportType } from "../../model/enums";
import type { PackRecord, PackText } from "../../model/types";
import { freshEnglishText } from "../../model/templates";
import { formatVersion } from "../components/versionText";

/**
 * A pack is loaded once an import has filled its record: from a folder, or from an archive
 * whose content the record holds (the pack's stored archive, or an in-memory file in records
 * saved before pack archives were kept on disk). A template record is not loaded.
 */
export function isPackLoaded(record: PackRecord | null | undefined): boolean {
  if (!record) return false;
  if (record.importType === ImportType.FOLDER) return true;
  return record.importType !== ImportType.UNKNOWN && (record.file != null || !!record.packArchivePath);
}

/** The texture page's rule: any import counts, whatever it left in the record. */
export function isTexturePackLoaded(record: PackRecord | null | undefined): boolean {
  return !!record && record.importType !== ImportType.UNKNOWN;
}

/**
 * Whether a stored version deserves the warning of its field: it is not one of the listed
 * game versions. `whenEmpty` says whether an empty list counts (it does for a pack's minimum
 * engine version, whose template holds an empty list, and not for a world's base game version);
 * a version the header lacks never does.
 */
export function isUnlistedVersion(
  version: readonly number[] | undefined,
  listed: readonly string[],
  whenEmpty: boolean,
): boolean {
  if (!Array.isArray(version)) return false;
  if (version.length === 0 && !whenEmpty) return false;
  return !listed.includes(formatVersion(version));
}

type TextField = "packName" | "packDescription";

/**
 * The texts with `field` set to `value` in every language. A pack without texts gets an
 * English entry, so that a texture pack imported without language files can still be named.
 */
export function withEveryText(texts: readonly PackText[] | undefined, field: TextField, value: string): PackText[] {
  const list = texts?.length ? texts : [freshEnglishText()];
  return list.map((text) => ({ ...text, [field]: value }));
}
