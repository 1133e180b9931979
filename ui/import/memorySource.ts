// For tests: an ImportReadSource over an in-memory table of entries, standing for an archive
// (missing entries answer null) or a folder (missing files reject, as the file service does).
// It records what was read and which pack archives were asked for.
import type { ImportReadSource, PackRole } from "./source";

export interface PackArchiveCall {
  packPath: string;
  excluded: string[];
  role: PackRole;
}

export interface MemorySourceOptions {
  isFolder?: boolean;
  basePath?: string;
  /** Entries whose read rejects. */
  unreadable?: readonly string[];
  /** When set, writing a pack archive rejects with this host message. */
  archiveFailure?: string;
  /** When set, every readTexts call rejects with this message (the source cannot be read in a batch). */
  batchFailure?: string;
}

export class MemorySource implements ImportReadSource {
  readonly isFolder: boolean;
  readonly basePath: string;
  readonly reads: string[] = [];
  /** The paths of each readTexts call. */
  readonly batches: string[][] = [];
  readonly packArchives: PackArchiveCall[] = [];
  readonly entries: readonly string[];
  private readonly contents: Map<string, Uint8Array>;

  constructor(
    entries: Record<string, string | Uint8Array>,
    private readonly options: MemorySourceOptions = {},
  ) {
    this.isFolder = options.isFolder ?? false;
    this.basePath = options.basePath ?? (this.isFolder ? "/home/creator/Import" : "/home/creator/Import.zip");
    this.entries = Object.keys(entries);
    this.contents = new Map(
      Object.entries(entries).map(([name, content]) => [
        name,
        typeof content === "string" ? new TextEncoder().encode(content) : content,
      ]),
    );
  }

  async readBytes(path: string): Promise<Uint8Array | null> {
    this.reads.push(path);
    if (this.options.unreadable?.includes(path)) throw new Error(`cannot read ${path}`);
    const bytes = this.contents.get(path);
    if (bytes) return bytes;
    if (this.isFolder) throw new Error(`No such file or directory: ${this.basePath}/${path}`);
    return null;
  }

  async readText(path: string): Promise<string | null> {
    const bytes = await this.readBytes(path);
    return bytes && new TextDecoder().decode(bytes);
  }

  async readTexts(paths: readonly string[]): Promise<Array<string | null | Error>> {
    this.batches.push([...paths]);
    if (this.options.batchFailure) throw new Error(this.options.batchFailure);
    return Promise.all(
      paths.map((path) => this.readText(path).catch((err: unknown) => (err instanceof Error ? err : new Error(String(err))))),
    );
  }

  async writePackArchive(packPath: string, excluded: readonly string[], role: PackRole): Promise<string | null> {
    this.packArchives.push({ packPath, excluded: [...excluded], role });
    if (this.options.archiveFailure) throw this.options.archiveFailure;
    return this.isFolder ? null : `/data/Projects/p1/packs/${role}.zip`;
  }
}
