// Sources for analysis tests: an in-memory table of entries, and the entry lists and manifests
// of the real archives and folders in testdata/fixtures.
import { TextWriter, Uint8ArrayReader, ZipReader, configure } from "@zip.js/zip.js";
import { readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { ImportTarget } from "../model/enums";
import type { PackAnalysis } from "../model/types";
import type { ImportFlags } from "../store/importState";
import { analyzeEntries, fileDefaultPackName, folderDefaultPackName, type AnalyzeOutput } from "./analysis";
import { MemorySource } from "./memorySource";

const FIXTURES = fileURLToPath(new URL("../../testdata/fixtures/", import.meta.url));

/**
 * A source over `files` (path → text). An archive answers null for a missing entry; a folder
 * rejects, as reading a missing file does.
 */
export function memorySource(files: Readonly<Record<string, string>>, isFolder = false, basePath = "/picked"): MemorySource {
  return new MemorySource(files, { isFolder, basePath });
}

export interface FixtureListing {
  /** The entry paths in listing order. */
  paths: string[];
  /** The text of every "manifest.json" among them. */
  manifests: Record<string, string>;
}

/** The entry names (central-directory order) and manifests of an archive of the fixtures. */
export async function archiveFixture(name: string): Promise<FixtureListing> {
  configure({ useWebWorkers: false });
  const reader = new ZipReader(new Uint8ArrayReader(new Uint8Array(readFileSync(`${FIXTURES}archives/${name}`))));
  try {
    const entries = await reader.getEntries();
    const manifests: Record<string, string> = {};
    for (const entry of entries) {
      if (entry.filename.endsWith("manifest.json") && !entry.directory && entry.getData) {
        manifests[entry.filename] = await entry.getData(new TextWriter());
      }
    }
    return { paths: entries.map((entry) => entry.filename), manifests };
  } finally {
    await reader.close();
  }
}

/** The files of a fixture folder, depth first with names sorted, and its manifests. */
export function folderFixture(folder: string): FixtureListing {
  const root = `${FIXTURES}${folder}/`;
  const paths: string[] = [];
  const walk = (relative: string) => {
    const entries = readdirSync(root + relative, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name));
    for (const entry of entries) {
      const path = relative + entry.name;
      if (entry.isDirectory()) walk(`${path}/`);
      else paths.push(path);
    }
  };
  walk("");
  const manifests = Object.fromEntries(
    paths.filter((path) => path.endsWith("manifest.json")).map((path) => [path, readFileSync(root + path, "utf8")]),
  );
  return { paths, manifests };
}

/** The text of one file of the fixtures. */
export const fixtureText = (path: string): string => readFileSync(FIXTURES + path, "utf8");

/** Manifest texts of each kind, as small as the analysis needs them. */
export const MANIFESTS = {
  behavior: JSON.stringify({ format_version: 2, header: { name: "B" }, modules: [{ type: "data" }] }),
  resource: JSON.stringify({ format_version: 2, header: { name: "R" }, modules: [{ type: "resources" }] }),
  world: JSON.stringify({ format_version: 2, header: { name: "W" }, modules: [{ type: "world_template" }] }),
  dynamicWorld: JSON.stringify({
    format_version: 2,
    header: { name: "D", allow_random_seed: true },
    modules: [{ type: "world_template" }],
  }),
  skin: JSON.stringify({ format_version: 1, header: { name: "S" }, modules: [{ type: "skin_pack" }] }),
};

export interface AnalyzeOptions {
  /** The chosen archive or folder. */
  path?: string;
  isFolder?: boolean;
  target?: ImportTarget;
  /** Makes the source's batch reads reject with this message. */
  batchFailure?: string;
}

/** Analyses `paths` over `files` as the import does, with the default pack name of `path`. */
export async function analyze(
  paths: readonly string[],
  files: Readonly<Record<string, string>>,
  { path = "/home/me/Pack.zip", isFolder = false, target = "NORMAL", batchFailure }: AnalyzeOptions = {},
): Promise<AnalyzeOutput & { source: MemorySource }> {
  const source = new MemorySource(files, { isFolder, basePath: path, batchFailure });
  const defaultPackName = isFolder ? folderDefaultPackName(path) : fileDefaultPackName(path);
  const output = await analyzeEntries({ paths, defaultPackName, fileOrFolderPath: path, isFolder, target, source });
  return { ...output, source };
}

const KIND_FLAGS = [
  "hasContent",
  "isSkinPack",
  "isWorldPack",
  "isDynamicWorldPack",
  "isAddonPack",
  "isTexturePack",
  "isResourcePack",
  "hasBehaviorPack",
  "hasResourcePack",
  "hasMarketingArts",
  "hasStoreArts",
] as const;

/** The names of the analysis flags that are set, in a fixed order. */
export const kindsOf = (analysis: PackAnalysis): string[] => KIND_FLAGS.filter((flag) => analysis[flag]);

/** The names of the import flags that are set. */
export const flagsOn = (flags: ImportFlags): string[] =>
  Object.entries(flags)
    .filter(([, on]) => on)
    .map(([name]) => name)
    .sort();
