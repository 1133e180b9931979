// Packaging in the real app: a skin pack composed in the store, "Save Unfinished Package"
// chosen from the window bar, the archive path typed into the native save dialog.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.mjs";
import { answerSaveDialog } from "../lib/packaging.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let app;
after(async () => {
  await app?.close();
});

test("Save Unfinished Package writes a valid archive where the user chose", async () => {
  app = await launchApp();
  await app.open("/");
  await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
  const created = await app.executeAsync(`
    const { useAppStore } = window.__stowmarkTest.store;
    const project = await useAppStore.getState().createProject("skin");
    return project ? project.packType ?? project.type ?? "created" : null;
  `);
  assert.ok(created, "the skin pack project was not created");

  await app.click('[data-testid="menu-file"]');
  await app.click('[data-testid="menu-item-save-unfinished"]');

  const folder = mkdtempSync(join(tmpdir(), "stowmark-package-"));
  const target = join(folder, "Unfinished Skins.zip");
  await answerSaveDialog(target);

  const deadline = Date.now() + 60000;
  while (Date.now() < deadline && !existsSync(target)) await sleep(250);
  assert.ok(existsSync(target), "no archive was written");
  // Give the writer its final rename, then check the archive and its layout.
  await sleep(500);
  execFileSync("unzip", ["-tq", target]);
  const listing = execFileSync("unzip", ["-Z1", target]).toString().split("\n").filter(Boolean);
  assert.ok(listing.some((name) => name.endsWith("manifest.json")), listing.join("\n"));
  assert.ok(listing.some((name) => name.endsWith("skins.json")), listing.join("\n"));
});
