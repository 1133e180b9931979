// Everything a packaging run reaches outside its snapshot: the file system, the host's
// commands, the save dialog, the data paths, identifiers, image encoding, texts and the clock,
// and where it reports while it runs. The run holds no other way out, so a test hands it an
// in-memory host and fake images and runs a whole packaging end to end; the application hands
// it the shell (`shellPackagingIO`).
import type { TextValues } from "../text";
import type { ArtEntry, SkinEntry, SkinResolution } from "../model/types";
import { projectFolder } from "../services/dataPaths";
import { getUUIDs } from "../services/uuids";
import { commands } from "../shell/commands";
import { isShellApp } from "../shell/core";
import * as fs from "../shell/fs";
import { appDataDir, downloadDir } from "../shell/path";
import { dialog, type SaveDialogOptions } from "../shell/services";
import { convertToJpg, downscaleImage, hasJpegBytes } from "./images";
import { cleanSkinTexture, prepareSkinMasks } from "./writers/skinTexture";

export type LogLevel = "INFO" | "WARN" | "ERROR";

/** One line of the run's log: the text and the values the logger appends to it. */
export interface LogEntry {
  level: LogLevel;
  message: string;
  rest: unknown[];
}

export interface PackagingFiles {
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options?: { recursive?: boolean }): Promise<void>;
  readDir(path: string): Promise<fs.DirEntry[]>;
  writeFile(path: string, data: Uint8Array): Promise<void>;
  writeTextFile(path: string, text: string): Promise<void>;
  /** Many text files in one host call: per file, null or why it was not written. */
  writeTextFiles(files: ReadonlyArray<{ path: string; text: string }>): Promise<Array<string | null>>;
  remove(path: string, options?: { recursive?: boolean }): Promise<void>;
  rename(from: string, to: string): Promise<void>;
}

/** The only image work of a run: skin textures cleaned, arts stored as JPEG, the thumbnail. */
export interface PackagingImages {
  /** Must settle before any skin is cleaned. */
  prepareSkinMasks(): Promise<void>;
  cleanSkinTexture(skin: SkinEntry, resolution: SkinResolution | null): Promise<Uint8Array>;
  /** The art's bytes as a JPEG, whatever its file holds. */
  jpegBytes(file: File): Promise<Uint8Array>;
  /** The art redrawn at `width` x `height` as a JPEG. */
  thumbnail(art: ArtEntry, width: number, height: number): Promise<{ bytes: Uint8Array<ArrayBuffer>; url: string }>;
}

/** What the run tells while it runs; the result and the log come back when it ends. */
export interface RunEvents {
  log(entry: LogEntry): void;
  /** The run's own build log starts here: the lines before it belong to what came earlier. */
  buildLogStarted(): void;
  /** The user chose where the archive goes. */
  archiveChosen(path: string): void;
  /** The checks passed and the content is being written. */
  contentStarted(): void;
}

export interface PackagingIO {
  /** Outside the application shell nothing can be written: the run stops where it must. */
  inShell: boolean;
  files: PackagingFiles;
  commands: Pick<typeof commands, "decompressZipFile" | "packagePack">;
  dialogs: { save(options: SaveDialogOptions): Promise<string | null> };
  paths: {
    appDataDir(): Promise<string>;
    downloadDir(): Promise<string>;
    /** "{appData}/Projects/{uuid}". */
    projectFolder(uuid: string): Promise<string>;
  };
  /** `count` fresh identifiers, or empty strings when none can be had. */
  uuids(count: number): Promise<string[]>;
  images: PackagingImages;
  /** A catalog text with its values filled in. */
  text(key: string, values?: TextValues): string;
  clock: { now(): number };
  events: RunEvents;
}

const quietEvents: RunEvents = {
  log: () => undefined,
  buildLogStarted: () => undefined,
  archiveChosen: () => undefined,
  contentStarted: () => undefined,
};

const shellImages: PackagingImages = {
  prepareSkinMasks,
  cleanSkinTexture,
  async jpegBytes(file) {
    const jpeg = (await hasJpegBytes(file)) ? file : await convertToJpg(file, file.name);
    return new Uint8Array(await jpeg.arrayBuffer());
  },
  async thumbnail(art, width, height) {
    const drawn = await downscaleImage(art, width, height, "image/jpeg");
    return { bytes: new Uint8Array(await drawn.file!.arrayBuffer()), url: drawn.url_blob_path };
  },
};

/** The run's way out through the application shell. */
export function shellPackagingIO(options: { text: PackagingIO["text"]; events?: Partial<RunEvents> }): PackagingIO {
  return {
    inShell: isShellApp(),
    files: {
      exists: (path) => fs.exists(path),
      mkdir: async (path, o = {}) => void (await fs.mkdir(path, o)),
      readDir: (path) => fs.readDir(path),
      writeFile: async (path, data) => void (await fs.writeFile(path, data)),
      writeTextFile: async (path, text) => void (await fs.writeTextFile(path, text)),
      writeTextFiles: (files) => fs.writeTextFiles(files.map(({ path, text }) => ({ path, contents: text }))),
      remove: async (path, o = {}) => void (await fs.remove(path, o)),
      rename: async (from, to) => void (await fs.rename(from, to)),
    },
    commands,
    dialogs: { save: (o) => dialog.save(o) },
    paths: { appDataDir, downloadDir, projectFolder },
    uuids: getUUIDs,
    images: shellImages,
    text: options.text,
    clock: { now: () => Date.now() },
    events: { ...quietEvents, ...options.events },
  };
}
