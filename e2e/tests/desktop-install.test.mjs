// Opening packs from outside the app, as the desktop entry does for a double-click in the
// file manager: a second start with paths hands them to the running window (and ends), whose
// import dialog opens on the first with its analysis done; a first start with a path opens it
// once the page has loaded. The analysis reads the source through the host, which answers
// only for paths granted for the run, as a dialog choice is.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { EXE, launchApp } from "../lib/app.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;

const IMPORT_STATE = `
  const s = window.__stowmarkTest.store.useAppStore.getState();
  const a = s.importState.packAnalysis;
  return a && { path: s.importState.packFilePath, world: a.isWorldPack, addon: a.isAddonPack,
                worldIcon: !!a.worldPackFilePaths?.world_icon };`;

/** Runs the app a second time with `args` in the running one's environment; its exit status. */
function secondStart(app, args, cwd) {
  return new Promise((resolve, reject) => {
    const child = spawn(EXE, args, {
      cwd,
      env: { ...process.env, XDG_DATA_HOME: app.dataHome, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the second start did not hand over and end:\n${output}`));
    }, 30000);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, output });
    });
  });
}

async function waitForAnalysis(app) {
  await app.waitFor("return !!document.querySelector('[data-testid=import-modal] [data-testid=import-analysis]')", {
    timeout: 30000,
  });
  return app.execute(IMPORT_STATE);
}

describe("packs handed to the app from outside", () => {
  let sources;
  const apps = [];

  before(() => {
    sources = mkdtempSync(join(tmpdir(), "stowmark-open-"));
    cpSync(join(FIXTURES, "archives/SampleParkourWorld.mcworld"), join(sources, "Parkour.mcworld"));
    cpSync(join(FIXTURES, "archives/mclive2022.mcaddon"), join(sources, "Live.mcaddon"));
    cpSync(join(FIXTURES, "addon-folder"), join(sources, "Mobs"), { recursive: true });
  });
  after(async () => {
    for (const app of apps) {
      await app.close();
      rmSync(app.dataHome, { recursive: true, force: true });
    }
    if (sources) rmSync(sources, { recursive: true, force: true });
  });

  it("a second start with a world opens it in the running window's import dialog", async () => {
    const app = await launchApp();
    apps.push(app);
    await app.open("/");
    await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
    const firstPid = app.pid;

    // Relative to the second start's folder, as a shell would pass it; the others are named.
    const second = await secondStart(app, ["Parkour.mcworld", "Live.mcaddon"], sources);
    assert.equal(second.code, 0, second.output);
    await app.waitFor("return document.body.innerText.includes('Opened Parkour.mcworld. Not opened: Live.mcaddon')");

    const state = await waitForAnalysis(app);
    assert.equal(state.path, join(sources, "Parkour.mcworld"));
    assert.equal(state.world, true);
    assert.equal(state.worldIcon, true, "the world's icon is found");
    assert.match(await app.text("[data-testid=import-selected]"), /Parkour\.mcworld$/);
    assert.equal(app.pid, firstPid, "the running app keeps its window");
  });

  it("a first start with a folder opens it once the page has loaded", async () => {
    const app = await launchApp({ args: [join(sources, "Mobs")] });
    apps.push(app);
    await app.open("/");
    const state = await waitForAnalysis(app);
    assert.equal(state.path, join(sources, "Mobs"));
    assert.equal(state.addon, true);
  });
});
