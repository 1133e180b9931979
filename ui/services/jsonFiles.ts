// Serialisation of the app's own JSON files. In-memory image and archive objects are written
// as empty objects; object URLs are written as they are (meaningless after the run ends).

/**
 * JSON text with Blob and File members written as {}. A Blob has no own enumerable members, so
 * the plain serialiser writes it as {} already; a replacer function, called for every value,
 * made saving a project with thousands of texts several times slower.
 */
export function toJson(value: unknown, indent?: number): string {
  return JSON.stringify(value, null, indent);
}

/** The parsed JSON object of `text`, or null when it is empty, not JSON or not an object. */
export function parseJsonObject(text: string): Record<string, unknown> | null {
  if (!text.trim()) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

const encoder = new TextEncoder();
// The compact JSON bytes of the objects serialised last, by identity. The store never changes a
// project in place (each change makes a new object), so the bytes a project save made are the
// session save's too, and a project of thousands of texts is serialised once per change.
const compactBytes = new WeakMap<object, Uint8Array>();
// The bytes of each object member of a record serialised by compactJsonBytes, as a view into
// that record's bytes (so they cost no memory of their own while the record's bytes live). A
// change makes a new project that shares its unchanged members (its texts, its analysis) with
// the old one, and only the members that changed are serialised again.
const memberBytes = new WeakMap<object, Uint8Array>();

// Where each reused member's bytes in a composed record came from: a range of an earlier
// buffer, held weakly. A save whose file holds that earlier buffer's bytes can then send only
// what changed (atomicWrite.ts).
const reusedRanges = new WeakMap<Uint8Array, readonly ReusedRange[]>();

/** `length` bytes at `at` of a composed record that are the bytes at `sourceOffset` of `source`. */
export interface ReusedRange {
  at: number;
  length: number;
  source: WeakRef<ArrayBufferLike>;
  sourceOffset: number;
}

/** The ranges of `bytes` (made by compactJsonBytes) that it took from earlier bytes, in order. */
export function reusedRangesOf(bytes: Uint8Array): readonly ReusedRange[] {
  return reusedRanges.get(bytes) ?? [];
}

const isObject = (value: unknown): value is object => typeof value === "object" && value !== null;

/** A record serialised member by member: a plain object whose serialisation is its members'. */
function isPlainRecord(value: object): value is Record<string, unknown> {
  const prototype: unknown = Object.getPrototypeOf(value);
  if (prototype !== Object.prototype && prototype !== null) return false;
  return typeof (value as { toJSON?: unknown }).toJSON !== "function";
}

/**
 * `toJson(record)` as UTF-8, each object member's bytes taken from memberBytes when a record
 * serialised before held the same member (or from compactBytes when it was serialised itself).
 * The members come in the order and with the skips of JSON.stringify (own enumerable keys;
 * undefined, function and symbol values left out), and each member is serialised on its own
 * exactly as it is inside the whole.
 */
function composedRecordBytes(record: Record<string, unknown>): Uint8Array {
  // Each piece is text to encode (a member's key, a member serialised now) or bytes serialised
  // before (reused). The text goes straight into the record's bytes: a member of several MB is
  // not encoded into bytes of its own first.
  const pieces: Array<string | Uint8Array> = [];
  const members: Array<{ value: object; piece: number }> = [];
  for (const key of Object.keys(record)) {
    const value = record[key];
    if (value === undefined || typeof value === "function" || typeof value === "symbol") continue;
    pieces.push(`${pieces.length === 0 ? "{" : ","}${JSON.stringify(key)}:`);
    if (isObject(value)) members.push({ value, piece: pieces.length });
    const known = isObject(value) ? (memberBytes.get(value) ?? compactBytes.get(value)) : undefined;
    pieces.push(known ?? toJson(value));
  }
  pieces.push(pieces.length === 0 ? "{}" : "}");
  // A text's UTF-8 length is its length when it is ASCII, as JSON of the app's records mostly is.
  let bytes = new Uint8Array(pieces.reduce<number>((sum, piece) => sum + piece.length, 0));
  const spans: Array<[number, number]> = [];
  let offset = 0;
  // Room for `extra` more bytes, keeping those written.
  const grow = (extra: number) => {
    const grown = new Uint8Array(bytes.length + extra);
    grown.set(bytes.subarray(0, offset));
    bytes = grown;
  };
  for (const piece of pieces) {
    const start = offset;
    if (typeof piece === "string") {
      let read = 0;
      for (;;) {
        const done = encoder.encodeInto(read === 0 ? piece : piece.slice(read), bytes.subarray(offset));
        read += done.read;
        offset += done.written;
        if (read >= piece.length) break;
        // Not ASCII: room for the rest at its longest (3 bytes a unit) and every piece after it.
        grow((piece.length - read) * 3);
      }
    } else {
      if (bytes.length - offset < piece.length) grow(piece.length);
      bytes.set(piece, offset);
      offset += piece.length;
    }
    spans.push([start, offset]);
  }
  bytes = offset === bytes.length ? bytes : bytes.subarray(0, offset);
  for (const { value, piece } of members) {
    memberBytes.set(value, bytes.subarray(spans[piece][0], spans[piece][1]));
  }
  const ranges: ReusedRange[] = [];
  pieces.forEach((piece, index) => {
    if (typeof piece === "string") return;
    const source = new WeakRef(piece.buffer);
    ranges.push({ at: spans[index][0], length: piece.length, source, sourceOffset: piece.byteOffset });
  });
  reusedRanges.set(bytes, ranges);
  return bytes;
}

/** The UTF-8 bytes of `toJson(value)`, made once per object (a plain record from its members). */
export function compactJsonBytes(value: object): Uint8Array {
  let bytes = compactBytes.get(value);
  if (!bytes) {
    bytes = isPlainRecord(value) ? composedRecordBytes(value) : encoder.encode(toJson(value));
    compactBytes.set(value, bytes);
  }
  return bytes;
}

/** The compact JSON text of `record` without its member `key`: "{}" or "{...}". */
function jsonWithout(record: Record<string, unknown>, key: string): string {
  const { [key]: _left, ...rest } = record;
  return toJson(rest);
}

/** The compact JSON bytes of `record` without its member `key` (the host may add it last). */
export function compactJsonWithout(record: Record<string, unknown>, key: string): Uint8Array {
  return encoder.encode(jsonWithout(record, key));
}

/**
 * The compact JSON bytes of `{ ...record, [key]: value }` (`record` without a `key` of its own),
 * with `value`'s bytes taken from compactJsonBytes: the member goes last, as the spread puts it.
 */
export function compactJsonWithMember(record: Record<string, unknown>, key: string, value: object | null): Uint8Array {
  const head = jsonWithout(record, key);
  const opening = encoder.encode(`${head.slice(0, -1)}${head === "{}" ? "" : ","}${JSON.stringify(key)}:`);
  const member = value === null ? encoder.encode("null") : compactJsonBytes(value);
  const bytes = new Uint8Array(opening.length + member.length + 1);
  bytes.set(opening, 0);
  bytes.set(member, opening.length);
  bytes[bytes.length - 1] = 0x7d; // "}"
  return bytes;
}
