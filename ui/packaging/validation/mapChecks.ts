// Whether a world or dynamic world, with its attached packs, can be packaged.
import type { CheckResult } from "../../model/results";
import { getDefaultLangIndex } from "../../model/texts";
import type { PackRecord, WorldContainer } from "../../model/types";
import { hasPlainLangFileName } from "../packFormats";
import { lacksImportedFiles } from "../../model/packRecords";

export type PackLabel = "bw.worldPack" | "bw.rp" | "bw.bp";

const fail = (message: string, type?: PackLabel): CheckResult =>
  type ? { success: false, message, type } : { success: false, message };

/**
 * A world template or a pack attached to it, judged by its default language text (the English
 * one when there is one). An empty text list reports a missing name, not a missing text file.
 */
export function checkPackRecord(record: PackRecord | null | undefined, type: PackLabel): CheckResult {
  if (!record || !record.texts) return fail("pack.errors.needsATextFile", type);
  if (record.texts.length === 0) return fail("pack.errors.mapPackNeedsName", type);
  const text = record.texts[getDefaultLangIndex(record.texts)];
  if (!text || text.packName === "") return fail("pack.errors.mapPackNeedsName", type);
  if (text.packDescription === "") return fail("pack.errors.mapPackNeedsDescription", type);
  if (lacksImportedFiles(record)) return fail("pack.errors.mapPackNeedsFile", type);
  if (!record.texts.every(hasPlainLangFileName)) return fail("pack.errors.textLanguageNotAFileName", type);
  return { success: true };
}

/** The world first, then its resource pack, then its behavior pack. */
export function checkMapFilesAndForms(mapPack: WorldContainer | null | undefined): CheckResult {
  if (!mapPack || !("world" in mapPack)) return fail("pack.errors.mapPackUndefined");
  const world = checkPackRecord(mapPack.world, "bw.worldPack");
  if (!world.success) return world;
  if (mapPack.resourcePack) {
    const resource = checkPackRecord(mapPack.resourcePack, "bw.rp");
    if (!resource.success) return resource;
  }
  if (mapPack.behaviorPack) {
    const behavior = checkPackRecord(mapPack.behaviorPack, "bw.bp");
    if (!behavior.success) return behavior;
  }
  return { success: true };
}
