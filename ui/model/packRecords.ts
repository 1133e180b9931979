// Facts about a pack record that several modules ask for.
import { ImportType } from "./enums";
import type { PackRecord } from "./types";

/**
 * An archive-imported pack whose files are lost: neither the archive stored at import
 * (`packArchivePath`) nor an older record's in-memory "pack.zip" (`file`) is there.
 */
export const lacksImportedFiles = (record: Pick<PackRecord, "file" | "packArchivePath" | "importType">): boolean =>
  record.importType === ImportType.FILE && record.file === null && !record.packArchivePath;
