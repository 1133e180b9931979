// Rewrites of the files the app owns (settings, session, project, ...) replace the whole file in
// one step on the host, so a crash mid-write never leaves a torn file. Each
// path has one writer: while a write runs, further requests wait as one pending request in
// which the latest content wins; every caller resolves once its content, or a newer one, is on
// disk.
//
// A project of MBs crosses the channel as little as it can: bytes that reuse large ranges of
// what the file holds (the project saved again after a change to its arts or a text) send only
// the rest and keep those ranges where they are; other large bytes go in pieces.
import { type JsonFileMember, mkdir, remove, rename, type WriteSpan, writeFile, writeJsonFile } from "../shell/fs";
import { reusedRangesOf } from "./jsonFiles";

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

/**
 * The largest body one write sends. WebKit copies a request's body several times on its way to
 * the host, and the web process keeps the memory of those copies for a while: a project of
 * 5 MB sent whole grew it by about 15 MB, sent in pieces of this size by about 8 MB (each piece
 * reuses the memory of the one before), and the pieces arrived sooner than the whole. Smaller
 * pieces save a little more memory but cost a round trip each while an import keeps the host
 * busy.
 */
export const WRITE_PIECE_BYTES = 1 << 20;

/** Where a file written in pieces is put together before it replaces the file. */
export const partialPath = (path: string) => `${path}.writing`;

// The host replaces a file in one step (a temporary file beside it, renamed over it once
// complete), so one call writes the content and a failed write leaves the old file in place.
// Larger bytes go in pieces into a file beside it, which then replaces it in one rename: a
// failure on the way leaves the old file too. One writer per path (below) keeps the pieces of
// two writes apart.
async function writeBytesReplacing(path: string, bytes: Uint8Array): Promise<void> {
  if (bytes.length <= WRITE_PIECE_BYTES) {
    await writeFile(path, bytes);
    return;
  }
  const partial = partialPath(path);
  try {
    for (let offset = 0; offset < bytes.length; offset += WRITE_PIECE_BYTES) {
      const piece = bytes.subarray(offset, offset + WRITE_PIECE_BYTES);
      // The first piece replaces whatever an interrupted write left there.
      await writeFile(partial, piece, offset === 0 ? {} : { append: true });
    }
    await rename(partial, path);
  } catch (err) {
    await remove(partial).catch(() => undefined);
    throw err;
  }
}

/** Ranges shorter than this go in the body: a span costs more than a few bytes of it. */
const KEPT_SPAN_MIN_BYTES = 4096;

/**
 * `next` as spans of the file that holds `previous` and of a body with the rest, when `next`
 * reuses large ranges of `previous` (a project saved again after a small change keeps its texts
 * and analysis); null when it reuses too little to be worth it.
 */
export function keptSpans(previous: Uint8Array, next: Uint8Array): { body: Uint8Array; spans: WriteSpan[] } | null {
  const spans: WriteSpan[] = [];
  const literal: Array<[number, number]> = [];
  let bodySize = 0;
  let kept = 0;
  let at = 0;
  const fromNext = (end: number) => {
    if (end <= at) return;
    spans.push([0, bodySize, end - at]);
    literal.push([at, end]);
    bodySize += end - at;
    at = end;
  };
  for (const range of reusedRangesOf(next)) {
    const inPrevious =
      range.source.deref() === previous.buffer &&
      range.sourceOffset >= previous.byteOffset &&
      range.sourceOffset + range.length <= previous.byteOffset + previous.length;
    if (!inPrevious || range.length < KEPT_SPAN_MIN_BYTES || range.at < at) continue;
    fromNext(range.at);
    spans.push([1, range.sourceOffset - previous.byteOffset, range.length]);
    kept += range.length;
    at = range.at + range.length;
  }
  fromNext(next.length);
  if (kept < next.length / 2) return null;
  const body = new Uint8Array(bodySize);
  let offset = 0;
  for (const [start, end] of literal) {
    body.set(next.subarray(start, end), offset);
    offset += end - start;
  }
  return { body, spans };
}

async function writeReplacing(path: string, content: FileContent, previous: Uint8Array | undefined): Promise<void> {
  // Text goes as its UTF-8 bytes in the call's body: a project of several MB is then neither
  // escaped into the call's JSON nor parsed out of it again on the host.
  if (typeof content === "string") {
    await writeBytesReplacing(path, encoder.encode(content));
  } else if (content instanceof Uint8Array) {
    // The file holds `previous`: what the new bytes share with it stays where it is. The host
    // refuses when the file is no longer the one it wrote, and the bytes then go whole.
    const kept = previous && keptSpans(previous, content);
    if (kept) {
      try {
        await writeFile(path, kept.body, { spans: kept.spans, fileSize: previous.length });
        return;
      } catch {
        // written whole below
      }
    }
    await writeBytesReplacing(path, content);
  } else {
    await writeJsonFile(path, content.compactJson, content.indent, content.member);
  }
}

async function drain(path: string, writer: Writer): Promise<void> {
  writer.running = true;
  while (writer.pending) {
    const { content, waiters } = writer.pending;
    writer.pending = null;
    const previous = lastBytes.get(path)?.deref();
    lastBytes.delete(path);
    try {
      await writeReplacing(path, content, previous);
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

/**
 * writeFileAtomic for a file in `folder`, which is made (with parents) only when the write
 * fails, and the write then tried once more: the app's folders almost always exist, and asking
 * first would cost a round trip on every save. A write that failed for another reason fails
 * again and tells the caller.
 */
export async function writeFileAtomicIn(folder: string, path: string, content: FileContent): Promise<void> {
  try {
    await writeFileAtomic(path, content);
  } catch {
    await mkdir(folder, { recursive: true });
    await writeFileAtomic(path, content);
  }
}
