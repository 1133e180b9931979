// The package screen in the real app: which view shows, the toasts on show, a fake system
// opener that records what the app asks it to open, and a large file that makes the zip of a
// small project take long enough to watch its progress.
import { chmodSync, mkdirSync, mkdtempSync, openSync, writeSync, closeSync, readFileSync, existsSync } from "node:fs";
import { randomFillSync } from "node:crypto";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The package page's view: "idle", "running", "error" or "success"; null when not shown. */
export const packageView = (app) =>
  app.execute(`return document.querySelector('[data-testid="package-page"]')?.dataset.view ?? null;`);

/** Waits until the package page shows `view`; answers the views seen on the way. */
export async function waitForView(app, view, { timeout = 60000 } = {}) {
  const seen = [];
  const deadline = Date.now() + timeout;
  for (;;) {
    const now = await packageView(app);
    if (seen.at(-1) !== now) seen.push(now);
    if (now === view) return seen;
    if (Date.now() > deadline) throw new Error(`the package page never showed "${view}"; seen: ${seen.join(" → ")}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The texts of the toasts on show. */
export const toastTexts = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => toast.textContent.trim());`);

/**
 * A folder holding an "xdg-open" that appends its argument to `record`; put it first on the
 * app's PATH so the app's opener is this one.
 */
export function fakeOpener() {
  const bin = mkdtempSync(join(tmpdir(), "stowmark-opener-"));
  const record = join(bin, "opened.txt");
  const opener = join(bin, "xdg-open");
  const script = `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`;
  const fd = openSync(opener, "w");
  writeSync(fd, script);
  closeSync(fd);
  chmodSync(opener, 0o755);
  return { bin, opened: () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []) };
}

/** Writes `megabytes` of random (incompressible) bytes to `path`. */
export function writeRandomFile(path, megabytes) {
  mkdirSync(join(path, ".."), { recursive: true });
  const fd = openSync(path, "w");
  const chunk = Buffer.alloc(1 << 20);
  for (let i = 0; i < megabytes; i++) writeSync(fd, randomFillSync(chunk));
  closeSync(fd);
}
