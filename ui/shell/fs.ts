// File-system service. Every call is checked by the host against the app's scope.
import { invoke, invokeBinary } from "./core";

/** Folders relative paths can be resolved against. */
export enum BaseDirectory {
  AppData = "AppData",
  AppLocalData = "AppLocalData",
  Download = "Download",
}

export interface FsOptions {
  baseDir?: BaseDirectory;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

/** One entry of a recursive listing; `path` is relative to the listed folder, "/"-separated. */
export interface TreeEntry extends DirEntry {
  path: string;
  size: number;
}

export interface FileInfo {
  size: number;
  /** Modification time in milliseconds since the epoch. */
  mtime: number;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
}

const fsCall = <T>(op: string, args: Record<string, unknown>) => invoke<T>(`plugin:fs|${op}`, args);

export const exists = (path: string, o: FsOptions = {}) => fsCall<boolean>("exists", { path, ...o });

export const readFile = (path: string, o: FsOptions = {}) =>
  fsCall<Uint8Array>("read_file", { path, ...o });

export const readTextFile = (path: string, o: FsOptions = {}) =>
  fsCall<string>("read_text_file", { path, ...o });

/**
 * Many files in one call: the host's batch answer (./batchAnswer.ts), each path checked as
 * readFile checks it; a refused or unreadable file is a failed item.
 */
export const readFiles = (paths: readonly string[]) => fsCall<Uint8Array>("read_files", { paths });

/**
 * One span of a write that keeps part of the file it replaces: `length` bytes at `offset` of
 * the call's body (source 0) or of the file as it is now (source 1).
 */
export type WriteSpan = readonly [source: 0 | 1, offset: number, length: number];

/**
 * Writes `data` to the file, replacing it in one step (or appending). With `spans` the new
 * content is those spans in order, taken from `data` and from the file it replaces; the host
 * refuses, writing nothing, unless that file is the one it wrote or moved there last, unchanged,
 * and `fileSize` bytes long.
 */
export const writeFile = (
  path: string,
  data: Uint8Array,
  o: FsOptions & { append?: boolean; spans?: readonly WriteSpan[]; fileSize?: number } = {},
) => invokeBinary<null>("plugin:fs|write_file", { path, ...o }, data);

/**
 * A JSON file from its compact text (as JSON.stringify writes it without an indent), laid out by
 * the host with `indent` spaces per level exactly as JSON.stringify would with that indent.
 */
export const writeJsonFile = (path: string, compactJson: Uint8Array, indent: number, member?: JsonFileMember) =>
  invokeBinary<null>(
    "plugin:fs|write_json_file",
    member ? { path, indent, memberKey: member.key, memberFile: member.file, memberSize: member.size } : { path, indent },
    compactJson,
  );

/**
 * A last member whose compact text the host takes from `file` (which must hold `size` bytes of
 * JSON) instead of the call's body; the body is then the object without it.
 */
export interface JsonFileMember {
  key: string;
  file: string;
  size: number;
}

export const writeTextFile = (
  path: string,
  contents: string,
  o: FsOptions & { append?: boolean } = {},
) => fsCall<null>("write_text_file", { path, contents, ...o });

/**
 * Many text files in one call, each path checked and each file replaced as writeTextFile does:
 * per file, null or the reason it was not written.
 */
export const writeTextFiles = (files: ReadonlyArray<{ path: string; contents: string }>) =>
  fsCall<Array<string | null>>("write_text_files", { files });

/** Appends text in one host-side write, so concurrent appends never interleave mid-line. */
export const appendTextFile = (path: string, contents: string, o: FsOptions = {}) =>
  writeTextFile(path, contents, { ...o, append: true });

export const mkdir = (path: string, o: FsOptions & { recursive?: boolean } = {}) =>
  fsCall<null>("mkdir", { path, ...o });

export const readDir = (path: string, o: FsOptions = {}) =>
  fsCall<DirEntry[]>("read_dir", { path, ...o });

/** Every entry below `path` in one call (symlinked folders are listed, not followed). */
export const readDirRecursive = (path: string, o: FsOptions = {}) =>
  fsCall<TreeEntry[]>("read_dir_recursive", { path, ...o });

/** The files of readDirRecursive's listing, in its order, by their paths relative to `path`. */
export const readDirFiles = (path: string, o: FsOptions = {}) => fsCall<string[]>("read_dir_files", { path, ...o });

export const stat = (path: string, o: FsOptions = {}) => fsCall<FileInfo>("stat", { path, ...o });
export const lstat = (path: string, o: FsOptions = {}) => fsCall<FileInfo>("lstat", { path, ...o });

export const remove = (path: string, o: FsOptions & { recursive?: boolean } = {}) =>
  fsCall<null>("remove", { path, ...o });

export const rename = (oldPath: string, newPath: string, o: FsOptions = {}) =>
  fsCall<null>("rename", { oldPath, newPath, ...o });

/** A file opened for writing on the host; write pieces, then close. */
export class FileHandle {
  constructor(readonly rid: number) {}
  write(data: Uint8Array): Promise<number> {
    return invokeBinary<number>("plugin:fs|write", { rid: this.rid }, data);
  }
  close(): Promise<null> {
    return invoke<null>("plugin:resources|close", { rid: this.rid });
  }
}

export async function create(path: string, o: FsOptions = {}): Promise<FileHandle> {
  return new FileHandle(await fsCall<number>("create", { path, ...o }));
}

export async function open(
  path: string,
  o: FsOptions & { write?: boolean; append?: boolean; create?: boolean; truncate?: boolean } = {},
): Promise<FileHandle> {
  return new FileHandle(await fsCall<number>("open", { path, ...o }));
}
