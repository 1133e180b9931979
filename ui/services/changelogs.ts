// Release notes from the application's API server, shown by the update dialog.
import { shellConfig } from "../shell/core";
import { httpFetch } from "../shell/services";
import { withTimeout } from "./timeout";

export interface Changelog {
  name: string;
  tag_name: string;
  /** Markdown. */
  body: string;
  published_at: string;
}

export const CHANGELOG_TIMEOUT_MS = 10_000;

export class ChangelogRequestError extends Error {
  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`changelog request failed with status ${status}`);
    this.name = "ChangelogRequestError";
  }
}

/**
 * The notes on a 200 reply; null for another success status (the notes stay as they are) or
 * when no API server is configured. Throws on a failed request or reply.
 */
export async function fetchChangelogs(): Promise<Changelog[] | null> {
  const apiUrl = shellConfig()?.apiUrl ?? "";
  if (!apiUrl) return null;
  const reply = await withTimeout(
    httpFetch({
      method: "GET",
      url: `${apiUrl.replace(/\/+$/, "")}/update/changelog`,
      headers: { "Content-Type": "application/json" },
      timeout: CHANGELOG_TIMEOUT_MS,
    }),
    CHANGELOG_TIMEOUT_MS + 1000,
    "release notes request",
  );
  if (reply.status < 200 || reply.status >= 300) throw new ChangelogRequestError(reply.status, reply.body);
  if (reply.status !== 200) return null;
  const notes: unknown = JSON.parse(reply.body);
  if (!Array.isArray(notes)) throw new ChangelogRequestError(reply.status, reply.body);
  return notes as Changelog[];
}
