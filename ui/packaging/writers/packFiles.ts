// The steps the pack writers share: extracting a pack's stored archive, placing an icon and
// writing a texts folder.
import { childPath, toPlainSegment } from "../../model/safePaths";
import { join } from "../../shell/path";
import type { ArtEntry, PackRecord, PackText } from "../../model/types";
import { hasPlainLangFileName, langContent, langFileName, languagesJson, type LangKind } from "../packFormats";
import type { ProjectFiles } from "./projectFiles";
import type { Reporter } from "./report";

/**
 * The folder a world's or add-on's pack is written to, below resource_packs/ or
 * behavior_packs/. The name comes from an import or a stored project; the game finds packs by
 * their manifests, not their folders, so a name that is no plain segment is made one. A pack
 * without a name is written into the parent folder itself.
 */
export const packFolderName = (record: Pick<PackRecord, "folderName"> | undefined): string => {
  // An import records an add-on's pack folder with a trailing "/" ("MyBP/"): the same folder.
  const name = record?.folderName?.replace(/\/+$/, "") ?? "";
  return name ? toPlainSegment(name, "Default_Pack") : "";
};

export interface ArchiveLines {
  saveStart: string;
  saved: string;
  decompressStart: string;
  decompressed: string;
  saveFailed: string;
  decompressFailed: string;
  /** The dynamic world's behavior pack announces its archive without the prefix. */
  bareSaveStart?: boolean;
}

/**
 * Extracts the pack's stored archive into `target`. The archive is first written under a
 * name of its own in the project folder, never inside `target`, so a file of the pack that
 * happens to share the archive's name is neither overwritten nor deleted.
 */
export async function extractArchive(
  record: PackRecord,
  target: string,
  files: ProjectFiles,
  role: string,
  report: Reporter,
  lines: ArchiveLines,
): Promise<boolean> {
  // The pack archive written at import stays for the next run.
  if (record.packArchivePath) return decompress(record.packArchivePath, target, true, files, report, lines);
  if (!record.file) return true;
  if (lines.bareSaveStart) report.line(lines.saveStart);
  else report.step(lines.saveStart);
  const temporary = files.temporaryArchive(role);
  try {
    try {
      await files.writeFile(temporary, new Uint8Array(await record.file.arrayBuffer()));
    } catch (err) {
      report.fail("saveFile", lines.saveFailed, err);
      return false;
    }
    report.step(lines.saved);
    return await decompress(temporary, target, false, files, report, lines);
  } finally {
    // The host deletes it after extracting; this catches a failed or refused extraction.
    await files
      .exists(temporary)
      .then((left) => (left ? files.remove(temporary) : null))
      .catch(() => undefined);
  }
}

/** Has the host extract `archive` into `target` (deleting it unless `keep`), reporting each step. */
async function decompress(
  archive: string,
  target: string,
  keep: boolean,
  files: ProjectFiles,
  report: Reporter,
  lines: ArchiveLines,
): Promise<boolean> {
  report.step(lines.decompressStart);
  let extracted = false;
  try {
    extracted = await files.extract(archive, target, keep);
  } catch (err) {
    report.fail("decompressFile", lines.decompressFailed, err);
    return false;
  }
  if (!extracted) {
    report.fail("decompressFile", lines.decompressFailed);
    return false;
  }
  report.step(lines.decompressed);
  return true;
}

export interface IconLines {
  start: string;
  /** Whether the start line carries the icon. */
  startWithIcon: boolean;
  end: string;
  missing: string;
  /** The write failure's ending: " | error:" or " | ". */
  writeFailureSuffix: string;
}

/** Writes the icon's stored bytes unchanged at `target`; a forced run without icon skips it. */
export async function saveIcon(
  icon: ArtEntry | null,
  target: string,
  files: ProjectFiles,
  report: Reporter,
  lines: IconLines,
): Promise<boolean> {
  if (!icon) {
    if (report.force) return true;
    report.fail("saveIcon", lines.missing);
    return false;
  }
  if (lines.startWithIcon) report.step(lines.start, icon);
  else report.step(lines.start);
  report.step(`Saving icon at ${icon.path} [START]`);
  if (!icon.file) {
    report.fail("saveIcon", `Icon file is null at ${target}`);
    return false;
  }
  try {
    await files.remove(target).catch(() => undefined);
    await files.writeFile(target, new Uint8Array(await icon.file.arrayBuffer()));
    report.step(`Icon saved at ${target}`);
  } catch (err) {
    report.fail("saveIcon", `Failed to save icon at ${target}${lines.writeFailureSuffix}`, err);
    return false;
  }
  report.step(lines.end);
  return true;
}

export interface LangLines {
  folderFailed: string;
  fileFailed: (text: PackText) => string;
  languagesFailed: string;
}

/**
 * Makes `textsFolder`, writes one `.lang` per text at once, then languages.json. A language
 * that is no plain file name is refused as a failed file and left out of languages.json.
 */
export async function writeTexts(
  texts: PackText[],
  textsFolder: string,
  kind: LangKind,
  files: ProjectFiles,
  report: Reporter,
  lines: LangLines,
  packName = "",
): Promise<boolean> {
  try {
    if (!(await files.exists(textsFolder))) await files.mkdir(textsFolder);
  } catch (err) {
    report.fail("saveLang", lines.folderFailed, err);
    return false;
  }
  // One host call for a pack's texts (a world's packs may carry a thousand); a text whose
  // language names no plain file is refused alone, like a path outside the project.
  let outcomes: unknown[];
  try {
    outcomes = await files.writeTextFiles(
      texts.map((text) => ({ path: () => childPath(textsFolder, langFileName(text)), text: langContent(kind, text, packName) })),
    );
  } catch (err) {
    outcomes = texts.map(() => err);
  }
  let ok = true;
  outcomes.forEach((failure, index) => {
    if (failure !== null && failure !== undefined) {
      ok = false;
      report.fail("saveLang", lines.fileFailed(texts[index]), failure);
    }
  });
  try {
    await files.writeTextFile(join(textsFolder, "languages.json"), languagesJson(texts.filter(hasPlainLangFileName)));
  } catch (err) {
    report.fail("saveLang", lines.languagesFailed, err);
    return false;
  }
  return ok;
}
