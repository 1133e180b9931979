// One binary answer of the host for many small reads (a pack's thousand ".lang" files in one
// call instead of a thousand calls). Layout, one item per name asked, in the order asked: a kind
// byte (0 content, 1 missing, 2 failed, 3 deferred), a 4-byte little-endian length, then that
// many bytes: the content, or the reason in UTF-8. A deferred item did not fit the answer's
// size budget and is asked for again; the host never defers the first item of a call.

import { runLimited } from "./runLimited";

export type BatchRead =
  | { kind: "bytes"; bytes: Uint8Array }
  | { kind: "missing"; reason: string }
  | { kind: "failed"; reason: string };

type BatchItem = BatchRead | { kind: "deferred" };

const KINDS = ["bytes", "missing", "failed", "deferred"] as const;
const decoder = new TextDecoder();
const encoder = new TextEncoder();

/** The items of `answer`; rejects a broken layout or a count other than `count`. */
export function decodeBatchAnswer(answer: Uint8Array, count: number): BatchItem[] {
  const items: BatchItem[] = [];
  const view = new DataView(answer.buffer, answer.byteOffset, answer.byteLength);
  let at = 0;
  while (at < answer.byteLength) {
    if (answer.byteLength - at < 5) throw new Error("The host's batch answer is cut short");
    const kind = KINDS[answer[at]];
    const length = view.getUint32(at + 1, true);
    at += 5;
    if (!kind || answer.byteLength - at < length) throw new Error("The host's batch answer is malformed");
    const body = answer.subarray(at, at + length);
    at += length;
    if (kind === "bytes") items.push({ kind, bytes: body });
    else if (kind === "deferred") items.push({ kind });
    else items.push({ kind, reason: decoder.decode(body) });
  }
  if (items.length !== count) {
    throw new Error(`The host answered ${items.length} items for ${count} names`);
  }
  return items;
}

/** The answer the host would give for `items` (the in-memory host of the tests). */
export function encodeBatchAnswer(items: readonly BatchItem[]): Uint8Array {
  const parts = items.map((item) => {
    const body =
      item.kind === "bytes" ? item.bytes : item.kind === "deferred" ? new Uint8Array() : encoder.encode(item.reason);
    const part = new Uint8Array(5 + body.byteLength);
    part[0] = KINDS.indexOf(item.kind);
    new DataView(part.buffer).setUint32(1, body.byteLength, true);
    part.set(body, 5);
    return part;
  });
  const out = new Uint8Array(parts.reduce((size, part) => size + part.byteLength, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.byteLength;
  }
  return out;
}

/** Files per batch write call: a call stays short, so other work on the host's threads is not held up. */
export const BATCH_NAMES = 500;
/**
 * Names per read call, and how many such calls are under way at once: the host reads each call
 * on a thread of its own, so a pack's thousand texts come back in the time of a few hundred
 * while an import's extraction keeps the other threads busy.
 */
export const READ_BATCH_NAMES = 250;
export const READS_IN_FLIGHT = 4;

/**
 * Reads `names` through `ask` (one host call per batch of names, a few calls at once), asking
 * again for what a call deferred, and answers one read per name in the order of `names`.
 */
export async function readInBatches(
  names: readonly string[],
  ask: (names: string[]) => Promise<Uint8Array>,
): Promise<BatchRead[]> {
  const reads: Array<BatchRead | undefined> = new Array(names.length);
  let pending = names.map((_, index) => index);
  while (pending.length > 0) {
    const batches: number[][] = [];
    for (let at = 0; at < pending.length; at += READ_BATCH_NAMES) batches.push(pending.slice(at, at + READ_BATCH_NAMES));
    // Each call answers the indices it deferred, which are asked for again in their order.
    const deferred = await runLimited(batches, READS_IN_FLIGHT, async (batch) => {
      const items = decodeBatchAnswer(await ask(batch.map((index) => names[index])), batch.length);
      const again: number[] = [];
      items.forEach((item, at) => {
        if (item.kind === "deferred") again.push(batch[at]);
        else reads[batch[at]] = item;
      });
      if (again.length === batch.length) throw new Error("The host deferred every item of a batch read");
      return again;
    });
    pending = deferred.flat();
  }
  return reads as BatchRead[];
}
