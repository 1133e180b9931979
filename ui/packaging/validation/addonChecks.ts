// Whether an add-on's behavior and resource packs can be packaged.
import type { CheckResult } from "../../model/results";
import type { AddonContainer, PackRecord } from "../../model/types";
import { hasPlainLangFileName } from "../packFormats";
import type { PackLabel } from "./mapChecks";
import { lacksImportedFiles } from "../../model/packRecords";

/**
 * Judged by the first text, not the default language one. A pack without a text list is
 * skipped entirely, its file rule included.
 */
function checkAddonRecord(record: PackRecord | undefined, type: PackLabel): CheckResult {
  if (!record?.texts) return { success: true };
  const first = record.texts[0];
  if (!first || first.packName === "") return { success: false, message: "pack.errors.mapPackNeedsName", type };
  if (first.packDescription === "") return { success: false, message: "pack.errors.mapPackNeedsDescription", type };
  if (lacksImportedFiles(record)) {
    return { success: false, message: "pack.errors.mapPackNeedsFile", type };
  }
  if (!record.texts.every(hasPlainLangFileName)) return { success: false, message: "pack.errors.textLanguageNotAFileName", type };
  return { success: true };
}

export function checkAddonPack(addonPack: AddonContainer | null | undefined): CheckResult {
  if (!addonPack) return { success: false, message: "pack.errors.addonPackUndefined" };
  const resource = checkAddonRecord(addonPack.resourcePack, "bw.rp");
  if (!resource.success) return resource;
  return checkAddonRecord(addonPack.behaviorPack, "bw.bp");
}
