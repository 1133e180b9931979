// The file operations of a packaging run. Every path is checked to lie strictly below the
// project's folder before the host is asked, so a name from the user, an imported archive or a
// stored project that got past its own check still writes, moves or deletes nothing
// elsewhere. A refused path rejects like a failed write, and the step reports it.
import { requireInside } from "../../model/safePaths";
import { BATCH_NAMES } from "../../shell/batchAnswer";
import type { DirEntry } from "../../shell/fs";
import { join, sep } from "../../shell/path";
import type { PackagingIO } from "../io";

type FilesIO = Pick<PackagingIO, "files" | "commands" | "clock" | "paths">;

export class ProjectFiles {
  /** "{appData}/Projects/{uuid}/out/", where the submission is laid out. */
  readonly outputRoot: string;

  private constructor(
    readonly projectRoot: string,
    private readonly io: FilesIO,
  ) {
    this.outputRoot = `${join(projectRoot, "out")}${sep}`;
  }

  static async of(uuid: string, io: FilesIO): Promise<ProjectFiles> {
    return new ProjectFiles(await io.paths.projectFolder(uuid), io);
  }

  /** `path` when it lies inside the project's folder; throws PathOutsideError otherwise. */
  inside(path: string): string {
    return requireInside(this.projectRoot, path);
  }

  async exists(path: string): Promise<boolean> {
    return this.io.files.exists(this.inside(path));
  }

  async mkdir(path: string): Promise<void> {
    await this.io.files.mkdir(this.inside(path), { recursive: true });
  }

  async readDir(path: string): Promise<DirEntry[]> {
    return this.io.files.readDir(this.inside(path));
  }

  async writeFile(path: string, data: Uint8Array): Promise<void> {
    await this.io.files.writeFile(this.inside(path), data);
  }

  async writeTextFile(path: string, text: string): Promise<void> {
    await this.io.files.writeTextFile(this.inside(path), text);
  }

  /**
   * Writes many text files in a few host calls; per file, in order, null or the reason it was
   * not written. A path that cannot be made (its function throws) or lies outside the project
   * folder is refused here, alone.
   */
  async writeTextFiles(files: ReadonlyArray<{ path: string | (() => string); text: string }>): Promise<unknown[]> {
    const outcomes: unknown[] = new Array(files.length).fill(null);
    const asked: Array<{ index: number; path: string; text: string }> = [];
    files.forEach(({ path, text }, index) => {
      try {
        asked.push({ index, path: this.inside(typeof path === "function" ? path() : path), text });
      } catch (err) {
        outcomes[index] = err;
      }
    });
    const batches: Array<typeof asked> = [];
    for (let start = 0; start < asked.length; start += BATCH_NAMES) batches.push(asked.slice(start, start + BATCH_NAMES));
    const write = async (batch: typeof asked) => {
      const answers = await this.io.files.writeTextFiles(batch.map(({ path, text }) => ({ path, text })));
      batch.forEach(({ index }, position) => {
        outcomes[index] = answers[position] ?? null;
      });
    };
    // Batches of distinct files go to the host at once (its pool writes them side by side); a
    // path named twice keeps the order, so the later text is the one left.
    if (new Set(asked.map(({ path }) => path)).size === asked.length) await Promise.all(batches.map(write));
    else for (const batch of batches) await write(batch);
    return outcomes;
  }

  async remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    await this.io.files.remove(this.inside(path), options);
  }

  async rename(from: string, to: string): Promise<void> {
    await this.io.files.rename(this.inside(from), this.inside(to));
  }

  /** A file name in the project folder for an archive on its way through, unique per role and time. */
  temporaryArchive(role: string): string {
    return join(this.projectRoot, `.packaging-${role}-${this.io.clock.now()}.zip`);
  }

  /**
   * Has the host extract `archive` (inside the project folder) into `target`, deleting it
   * afterwards unless `keep`; true when every entry was written. A kept archive is extracted
   * over the files its last run left, so the host leaves the ones still identical in place.
   */
  async extract(archive: string, target: string, keep = false): Promise<boolean> {
    const answer = await this.io.commands.decompressZipFile({
      filePath: this.inside(archive),
      fileTargetPath: this.inside(target),
      deleteFile: !keep,
      ...(keep ? { keepUnchanged: true } : {}),
    });
    return answer === true;
  }
}
