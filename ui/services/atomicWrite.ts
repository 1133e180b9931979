// Rewrites of the files the app owns (settings, session, project, ...) go through a temporary
// file in the same folder and a rename, so a crash mid-write never leaves a torn file. Each
// path has one writer: while a write runs, further requests wait as one pending request in
// which the latest content wins; every caller resolves once its content, or a newer one, is on
// disk.
import { remove, rename, writeFile, writeJsonFile } from "../shell/fs";
import { basename, dirname, join } from "../shell/path";

/** JSON sent compact and laid out by the host with `indent` spaces (see writeJsonFile). */
export interface IndentedJson {
  compactJson: Uint8Array;
  indent: number;
}

export type FileContent = string | Uint8Array | IndentedJson;

interface Waiter {
  resolve: () => void;
  reject: (reason: unknown) => void;
}

interface Pending {
  content: FileContent;
  waiters: Waiter[];
}

interface Writer {
  running: boolean;
  pending: Pending | null;
}

const writers = new Map<string, Writer>();
let sequence = 0;

function temporaryPath(path: string): string {
  sequence += 1;
  const random = Math.random().toString(36).slice(2, 8);
  return join(dirname(path), `.${basename(path)}.${Date.now().toString(36)}${sequence}${random}.tmp`);
}

const encoder = new TextEncoder();

async function writeThroughTemporary(path: string, content: FileContent): Promise<void> {
  const temporary = temporaryPath(path);
  try {
    // Text goes as its UTF-8 bytes in the call's body: a project of several MB is then neither
    // escaped into the call's JSON nor parsed out of it again on the host.
    if (typeof content === "string") await writeFile(temporary, encoder.encode(content));
    else if (content instanceof Uint8Array) await writeFile(temporary, content);
    else await writeJsonFile(temporary, content.compactJson, content.indent);
    await rename(temporary, path);
  } catch (err) {
    // Leave no temporary file behind; the failure itself goes to the caller.
    await remove(temporary).catch(() => undefined);
    throw err;
  }
}

async function drain(path: string, writer: Writer): Promise<void> {
  writer.running = true;
  while (writer.pending) {
    const { content, waiters } = writer.pending;
    writer.pending = null;
    try {
      await writeThroughTemporary(path, content);
      waiters.forEach((waiter) => waiter.resolve());
    } catch (err) {
      waiters.forEach((waiter) => waiter.reject(err));
    }
  }
  writer.running = false;
  writers.delete(path);
}

/** Replaces the file at the absolute `path` with `content`, atomically. */
export function writeFileAtomic(path: string, content: FileContent): Promise<void> {
  let writer = writers.get(path);
  if (!writer) {
    writer = { running: false, pending: null };
    writers.set(path, writer);
  }
  const current = writer;
  return new Promise<void>((resolve, reject) => {
    const waiter = { resolve, reject };
    if (current.pending) {
      // A newer state replaces the one still waiting; its callers are served by this write.
      current.pending = { content, waiters: [...current.pending.waiters, waiter] };
    } else {
      current.pending = { content, waiters: [waiter] };
    }
    if (!current.running) void drain(path, current);
  });
}
