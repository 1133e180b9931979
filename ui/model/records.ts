// Checks for data read from JSON (stored projects, archives' manifests): whether a value is an
// object with named members, as opposed to null, an array or a plain value.

/** A JSON object (not null, not an array). */
export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
