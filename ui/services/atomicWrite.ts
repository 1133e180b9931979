// Rewrites of the files the app owns (settings, session, project, ...) replace the whole file in
// one step on the host, so a crash mid-write never leaves a torn file. Each
// path has one writer: while a write runs, further requests wait as one pending request in
// which the latest content wins; every caller resolves once its content, or a newer one, is on
// disk.
import { type JsonFileMember, writeFile, writeJsonFile } from "../shell/fs";

/** JSON sent compact and laid out by the host with `indent` spaces (see writeJsonFile). */
export interface IndentedJson {
  compactJson: Uint8Array;
  indent: number;
  /** A last member the host takes from a file this module wrote. */
  member?: JsonFileMember;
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
// The bytes each path got from its last write here, while no newer write is asked for. Held
// weakly: only a caller that still holds the same bytes can ask whether the file has them.
const lastBytes = new Map<string, WeakRef<Uint8Array>>();

/**
 * The bytes `path` holds from its last write through writeFileAtomic, or undefined while a write
 * to it is asked for or under way, after a failed one, and for content other than bytes.
 */
export function bytesWritten(path: string): Uint8Array | undefined {
  return writers.has(path) ? undefined : lastBytes.get(path)?.deref();
}
const encoder = new TextEncoder();

// The host replaces a file in one step (a temporary file beside it, renamed over it once
// complete), so one call writes the content and a failed write leaves the old file in place.
async function writeReplacing(path: string, content: FileContent): Promise<void> {
  // Text goes as its UTF-8 bytes in the call's body: a project of several MB is then neither
  // escaped into the call's JSON nor parsed out of it again on the host.
  if (typeof content === "string") await writeFile(path, encoder.encode(content));
  else if (content instanceof Uint8Array) await writeFile(path, content);
  else await writeJsonFile(path, content.compactJson, content.indent, content.member);
}

async function drain(path: string, writer: Writer): Promise<void> {
  writer.running = true;
  while (writer.pending) {
    const { content, waiters } = writer.pending;
    writer.pending = null;
    lastBytes.delete(path);
    try {
      await writeReplacing(path, content);
      if (content instanceof Uint8Array) lastBytes.set(path, new WeakRef(content));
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
