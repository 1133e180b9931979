// How a pack writer talks: progress lines, failure lines that also raise the packaging
// error flag, and the folders of the project's output root.
import { join, sep } from "../../shell/path";
import { ProjectFiles } from "./projectFiles";

export type LogFn = (message: string, ...rest: unknown[]) => void;
export type SetErrorFn = (value: boolean) => void;

export type FailTag =
  | "saveIcon"
  | "saveManifest"
  | "saveLang"
  | "saveLevel"
  | "saveFile"
  | "decompressFile"
  | "saveSkins"
  | "saveJSON";

export class Reporter {
  constructor(
    readonly fn: string,
    private readonly logError: LogFn,
    private readonly logInfo: LogFn,
    private readonly setError: SetErrorFn,
    readonly force: boolean,
  ) {}

  /** "[packaging] [fn] → {step}" at info level. */
  step(text: string, ...rest: unknown[]): void {
    this.logInfo(`[packaging] [${this.fn}] → ${text}`, ...rest);
  }

  line(text: string, ...rest: unknown[]): void {
    this.logInfo(text, ...rest);
  }

  /** Logs "[tag] [fn] → {text}" and raises the error flag, forced or not, so a forced run
   *  that lost a file never reports plain success. */
  fail(tag: FailTag, text: string, ...rest: unknown[]): void {
    this.logError(`[${tag}] [${this.fn}] → ${text}`, ...rest);
    this.setError(true);
  }

  error(text: string, ...rest: unknown[]): void {
    this.logError(text, ...rest);
  }

  raise(): void {
    this.setError(true);
  }
}

/** A folder path as the writers build it: joined, ending in the separator. */
export const folderPath = (...parts: string[]): string => {
  const joined = join(...parts);
  return joined.endsWith(sep) ? joined : `${joined}${sep}`;
};

/** "{appData}/Projects/{uuid}/out/". */
export const outputRootOf = async (uuid: string): Promise<string> => (await ProjectFiles.of(uuid)).outputRoot;

/** Creates the folder when missing; true when it was created here. */
export async function ensureFolder(files: ProjectFiles, path: string): Promise<boolean> {
  if (await files.exists(path)) return false;
  await files.mkdir(path);
  return true;
}

const KEPT_TOP_LEVEL: ReadonlySet<string> = new Set(["Content", "Store Art", "Marketing Art"]);

/**
 * Leaves only the submission's three folders at the top of the output root. It must finish
 * before the arts are saved, as they pass through the top level on their way into place.
 */
export async function clearUnnecesaryDirectories(files: ProjectFiles, report: Reporter): Promise<boolean> {
  report.line("[clear] [clearUnnecesaryDirectories] → Removing unnecessary directories [START]");
  let ok = true;
  try {
    const root = files.outputRoot.slice(0, -1);
    const entries = await files.readDir(root);
    const removals = entries
      .filter((entry) => !(entry.isDirectory && KEPT_TOP_LEVEL.has(entry.name)))
      .map((entry) => files.remove(join(root, entry.name), { recursive: true }));
    const outcomes = await Promise.allSettled(removals);
    if (outcomes.some((outcome) => outcome.status === "rejected")) {
      ok = false;
      report.error("[cleaning] [clearUnnecesaryDirectories] → Failed to remove non-whitelisted items");
      report.raise();
    }
  } catch {
    ok = false;
    report.raise();
  }
  report.line("[clear] [clearUnnecesaryDirectories] → Removing unnecessary directories");
  return ok;
}
