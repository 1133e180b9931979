// Reading a pack's ".lang" files into its texts: one PackText per file, named by the file. The
// pack's name and description come from the "pack.name" and "pack.description" keys (in skin
// packs also from any "skinpack." key); every other key with a value is a translation.
//
// A file that cannot be read is skipped, never fatal: without texts the pack is named later
// from the imported file's name.
import type { PackText, Translation } from "../model/types";
import { error as logError, info } from "../services/logger";
import { entryPathFor, readEntryText, safeEntryPath } from "./entryPaths";
import type { ImportReadSource } from "./source";

export interface LangFileContent {
  packName?: string;
  packDescription?: string;
  translations: Translation[];
}

export interface LangParseOptions {
  /** Skin packs also name the pack through keys beginning "skinpack.". */
  skinPack?: boolean;
}

/**
 * The content of one ".lang" file. Each line is split at its first "=" and both sides trimmed;
 * lines without "=" are ignored, and so are translations with an empty key or value.
 *
 * The lines are walked by position rather than split into an array: a world's packs hold
 * thousands of these files, and splitting them was the largest single cost of reading them in
 * the web view's engine. The next "=" is looked up once and kept until a line passes it, so
 * the walk stays linear however many lines lack one.
 */
export function parseLangFile(text: string, options: LangParseOptions = {}): LangFileContent {
  const content: LangFileContent = { translations: [] };
  let equals = text.indexOf("=");
  let start = 0;
  while (equals >= 0) {
    const newline = text.indexOf("\n", start);
    const end = newline < 0 ? text.length : newline;
    if (equals < start) equals = text.indexOf("=", start);
    if (equals < 0) break;
    if (equals < end) {
      const key = text.slice(start, equals).trim();
      const value = text.slice(equals + 1, end).trim();
      if (key === "pack.name" || (options.skinPack && key.startsWith("skinpack."))) {
        content.packName = value;
      } else if (key === "pack.description") {
        content.packDescription = value;
      } else if (key && value) {
        content.translations.push({ key, value });
      }
    }
    if (newline < 0) break;
    start = newline + 1;
  }
  return content;
}

/** The language a text file gives: the last "/" segment of its path, such as "en_US.lang". */
export const langFileLanguage = (path: string): string => path.slice(path.lastIndexOf("/") + 1);

export function packTextFrom(language: string, content: LangFileContent): PackText {
  return {
    packTextLanguage: language,
    packName: content.packName ?? "",
    packDescription: content.packDescription ?? "",
    translations: content.translations,
  };
}

export interface ReadTextFilesOptions extends LangParseOptions {
  /** `pathToReplace` of the analysis, put back in front of each path before reading. */
  pathToReplace: string | null;
  /** Behavior and resource pack readers log each read from a folder. */
  logFolderReads?: boolean;
  /** The pack's "texts/languages.json": its order of languages orders the texts. */
  languagesJson?: string;
}

/** The language codes a "languages.json" lists, in its order; none when it is missing or unreadable. */
async function listedLanguages(source: ImportReadSource, path: string | undefined, pathToReplace: string | null) {
  if (!path) return [];
  try {
    const text = await readEntryText(source, entryPathFor(source, path, pathToReplace));
    const parsed: unknown = text === null ? [] : JSON.parse(text);
    return Array.isArray(parsed) ? parsed.filter((code): code is string => typeof code === "string") : [];
  } catch {
    return [];
  }
}

/**
 * The texts in the order the pack's languages.json lists their languages (the first one names
 * the skins of a skin pack); unlisted languages follow in listing order. The order of the files
 * in an archive or folder is no order the pack chose.
 */
function inListedOrder(texts: PackText[], languages: readonly string[]): PackText[] {
  const rank = (text: PackText) => {
    const index = languages.indexOf(text.packTextLanguage.replace(/\.lang$/, ""));
    return index < 0 ? languages.length : index;
  };
  return texts
    .map((text, position) => ({ text, position }))
    .sort((a, b) => rank(a.text) - rank(b.text) || a.position - b.position)
    .map(({ text }) => text);
}

/**
 * The texts of the analysed text file `paths`, in their order. A missing archive entry is
 * skipped silently, a file that fails to read is logged and skipped. The files are read in a
 * few host calls (a world's packs may hold a thousand of them), not one call each.
 */
export async function readTextFiles(
  source: ImportReadSource,
  paths: readonly string[],
  options: ReadTextFilesOptions,
): Promise<PackText[]> {
  try {
    const wanted: Array<{ analysedPath: string; path: string }> = [];
    for (const analysedPath of paths) {
      let path = analysedPath;
      try {
        path = safeEntryPath(entryPathFor(source, analysedPath, options.pathToReplace));
        if (options.logFolderReads && source.isFolder) void info("|IMPORT| Reading text file", path);
        wanted.push({ analysedPath, path });
      } catch (err) {
        void logError("[ERROR] [importer] [readTextFiles] → Error reading text file ", path, err);
      }
    }
    // The languages' order is read beside the texts: each is a round trip.
    const languages = listedLanguages(source, options.languagesJson, options.pathToReplace);
    const read = await source.readTexts(wanted.map(({ path }) => path));
    const texts: PackText[] = [];
    read.forEach((text, index) => {
      const { analysedPath, path } = wanted[index];
      if (text instanceof Error) {
        void logError("[ERROR] [importer] [readTextFiles] → Error reading text file ", path, text);
      } else if (text !== null) {
        texts.push(packTextFrom(langFileLanguage(analysedPath), parseLangFile(text, options)));
      }
    });
    return inListedOrder(texts, await languages);
  } catch (err) {
    void logError("[ERROR] [importer] [readTextFiles] → Error reading text files", err);
    return [];
  }
}
