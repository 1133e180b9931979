// Serialisation of the app's own JSON files. In-memory image and archive objects are written
// as empty objects; object URLs are written as they are (meaningless after the run ends).

function replaceBinary(_key: string, value: unknown): unknown {
  if (typeof Blob !== "undefined" && value instanceof Blob) return {};
  return value;
}

/** JSON text with Blob and File members written as {}. */
export function toJson(value: unknown, indent?: number): string {
  return JSON.stringify(value, replaceBinary, indent);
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
