// UUIDs for manifests and imported projects: from the UUID web service when one is
// configured, topped up with locally made version-4 UUIDs so callers always get `count`.
import { shellConfig } from "../shell/core";
import { httpFetch } from "../shell/services";
import { error as logError } from "./logger";

const UUID_SERVICE_TIMEOUT_MS = 10_000;
const UUID_LINE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

/** The reply's lines that are UUIDs, lower-cased; anything else (an error page) is dropped. */
export function parseUUIDReply(body: string): string[] {
  return body
    .replace(/\r/g, "")
    .split("\n")
    .map((line) => line.trim().toLowerCase())
    .filter((line) => UUID_LINE.test(line));
}

async function fetchServiceUUIDs(baseUrl: string, count: number): Promise<string[]> {
  try {
    const reply = await httpFetch({
      method: "GET",
      url: `${baseUrl.replace(/\/+$/, "")}/api/version1/${count}`,
      timeout: UUID_SERVICE_TIMEOUT_MS,
    });
    return parseUUIDReply(reply.body ?? "");
  } catch (err) {
    logError("[uuid] [getUUIDs] → Couldn't get UUIDs from the UUID service", err);
    return [];
  }
}

/** `count` distinct-looking, non-empty, lower-case version-4 UUIDs. */
export async function getUUIDs(count: number): Promise<string[]> {
  const wanted = Math.max(1, Math.floor(count));
  const baseUrl = shellConfig()?.uuidUrl ?? "";
  const uuids = baseUrl ? (await fetchServiceUUIDs(baseUrl, wanted)).slice(0, wanted) : [];
  while (uuids.length < wanted) uuids.push(crypto.randomUUID());
  return uuids;
}
