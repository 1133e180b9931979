// How a pack writer talks: progress lines, failure lines that also raise the packaging
// error flag, and the folders of the project's output root.
import { join, sep } from "../../shell/path";
import type { WriterContext } from "./context";
import type { ProjectFiles } from "./projectFiles";

export type FailTag =
  | "saveIcon"
  | "saveManifest"
  | "saveLang"
  | "saveLevel"
  | "saveFile"
  | "decompressFile"
  | "saveSkins"
  | "saveJSON";

/** The part of a writer's context that a reporter speaks through. */
export type ReportTo = Pick<WriterContext, "logError" | "logInfo" | "raiseError" | "force">;

export class Reporter {
  readonly force: boolean;

  constructor(
    readonly fn: string,
    private readonly to: ReportTo,
  ) {
    this.force = to.force;
  }

  /** "[packaging] [fn] → {step}" at info level. */
  step(text: string, ...rest: unknown[]): void {
    this.to.logInfo(`[packaging] [${this.fn}] → ${text}`, ...rest);
  }

  line(text: string, ...rest: unknown[]): void {
    this.to.logInfo(text, ...rest);
  }

  /** Logs "[tag] [fn] → {text}" and raises the error flag, forced or not, so a forced run
   *  that lost a file never reports plain success. */
  fail(tag: FailTag, text: string, ...rest: unknown[]): void {
    this.to.logError(`[${tag}] [${this.fn}] → ${text}`, ...rest);
    this.to.raiseError();
  }

  error(text: string, ...rest: unknown[]): void {
    this.to.logError(text, ...rest);
  }

  raise(): void {
    this.to.raiseError();
  }
}

/** A folder path as the writers build it: joined, ending in the separator. */
export const folderPath = (...parts: string[]): string => {
  const joined = join(...parts);
  return joined.endsWith(sep) ? joined : `${joined}${sep}`;
};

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
export async function keepOnlySubmissionFolders(files: ProjectFiles, report: Reporter): Promise<boolean> {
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
