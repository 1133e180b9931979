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

/** The UTF-8 bytes of `toJson(value)`, made once per object. */
export function compactJsonBytes(value: object): Uint8Array {
  let bytes = compactBytes.get(value);
  if (!bytes) {
    bytes = encoder.encode(toJson(value));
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
