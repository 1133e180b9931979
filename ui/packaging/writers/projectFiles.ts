// The file operations of a packaging run. Every path is checked to lie strictly below the
// project's folder before the host is asked, so a name from the user, an imported archive or a
// stored project that got past its own check still writes, moves or deletes nothing
// elsewhere. A refused path rejects like a failed write, and the step reports it.
import { requireInside } from "../../model/safePaths";
import * as fs from "../../shell/fs";
import { join, sep } from "../../shell/path";
import { projectFolder } from "../../services/dataPaths";

export class ProjectFiles {
  /** "{appData}/Projects/{uuid}/out/", where the submission is laid out. */
  readonly outputRoot: string;

  private constructor(readonly projectRoot: string) {
    this.outputRoot = `${join(projectRoot, "out")}${sep}`;
  }

  static async of(uuid: string): Promise<ProjectFiles> {
    return new ProjectFiles(await projectFolder(uuid));
  }

  /** `path` when it lies inside the project's folder; throws PathOutsideError otherwise. */
  inside(path: string): string {
    return requireInside(this.projectRoot, path);
  }

  async exists(path: string): Promise<boolean> {
    return fs.exists(this.inside(path));
  }

  async mkdir(path: string): Promise<void> {
    await fs.mkdir(this.inside(path), { recursive: true });
  }

  async readDir(path: string): Promise<fs.DirEntry[]> {
    return fs.readDir(this.inside(path));
  }

  async writeFile(path: string, data: Uint8Array): Promise<void> {
    await fs.writeFile(this.inside(path), data);
  }

  async writeTextFile(path: string, text: string): Promise<void> {
    await fs.writeTextFile(this.inside(path), text);
  }

  async remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    await fs.remove(this.inside(path), options);
  }

  async rename(from: string, to: string): Promise<void> {
    await fs.rename(this.inside(from), this.inside(to));
  }
}
