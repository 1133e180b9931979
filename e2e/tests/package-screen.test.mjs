// The package screen in the real app: a skin pack composed through the store, the screen
// reached through the window bar's Export, packaging started with its button and the archive
// path typed into the native save dialog. The views, the toasts and the archive are checked as
// a person would see them; screenshots of each view go to /tmp/package-*.png.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.mjs";
import { archive, dialogWindow, PAGE_KIT, scriptSaveDialog, setSaveAnswer } from "../lib/packaging.mjs";
import { fakeOpener, packageView, toastTexts, waitForView, writeRandomFile } from "../lib/packageScreen.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const key = (...keys) => execFileSync("xdotool", ["key", "--clearmodifiers", ...keys]);
const byId = (id) => `[data-testid="${id}"]`;
const STORE = "const app = window.__stowmarkTest.store.useAppStore.getState();";

const SKINS = [0, 1, 2, 3, 4, 5].map((i) => ({
  name: `Hero ${i}`,
  model: i % 2 ? "slim" : "default",
  price: i < 2 ? "free" : "paid",
}));

describe("package screen", () => {
  let app;
  let opener;
  let saved;

  before(async () => {
    opener = fakeOpener();
    saved = mkdtempSync(join(tmpdir(), "stowmark-package-screen-"));
    // The app's system opener is the fake one: "Open Folder" is recorded, not shown.
    app = await launchApp({ env: { PATH: `${opener.bin}:${process.env.PATH}` } });
    await app.open("/");
    await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
  });
  after(async () => {
    await app?.close();
    for (const folder of [saved, opener?.bin, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const shot = (name) => app.screenshot(`/tmp/package-${name}.png`);
  const texts = (id) => app.execute(`return [...document.querySelectorAll('[data-testid="${id}"]')].map((e) => e.textContent);`);

  /** Presses Start Packaging and types `path` into the native save dialog; null cancels it. */
  async function startWith(path) {
    await app.click(byId("package-start"));
    const id = await dialogWindow();
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    await sleep(300);
    if (path === null) {
      key("Escape");
      return;
    }
    key("ctrl+a");
    execFileSync("xdotool", ["type", "--delay", "10", path]);
    await sleep(300);
    key("Return");
  }

  it("lists what still fails, then packages a complete skin pack from the screen", async () => {
    await app.executeAsync(
      `${PAGE_KIT} await buildProject(arguments[0]); await app().changeDebug(true); return true;`,
      { type: "skin", compose: ["skin"], skinPackName: "Sky Heroes", skins: SKINS },
    );
    await app.click(byId("menu-file"));
    await app.click(byId("menu-item-export"));
    await waitForView(app, "idle");
    assert.deepEqual(await texts("package-title"), ["LET THE MAGIC BEGIN"]);
    // No art yet: the art step's check fails, the skins pass.
    assert.deepEqual(await texts("package-check-message"), ["Key Art image not found"]);
    assert.deepEqual(await texts("package-check-link"), ["Go to Art"]);
    await shot("idle-checks");

    await app.executeAsync(`${PAGE_KIT} await uploadArts({}); return true;`);
    await app.waitFor(`return !!document.querySelector('${byId("package-checks-pass")}')`);

    // A cancelled dialog: still idle, with the toast, and no error raised.
    await startWith(null);
    await app.waitFor(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes("You have to select an output folder"))`);
    assert.equal(await packageView(app), "idle");
    assert.equal(await app.execute(`${STORE} return app.packagingError;`), false);
    await shot("cancelled");

    // Incompressible bytes in the output root make the zip long enough to watch.
    const uuid = await app.execute(`${STORE} return app.project.uuid;`);
    writeRandomFile(join(app.dataDir, "Projects", uuid, "out", "Content", "filler.bin"), 160);
    const target = join(saved, "Sky Heroes.zip");
    await startWith(target);
    await waitForView(app, "running");
    assert.deepEqual(await texts("package-title"), ["Packaging SkyHeroes"]);
    // The bar while the host zips: between the share the steps before it took and the whole.
    const zipping = [];
    while ((await packageView(app)) === "running") {
      const [step, percent] = await app.execute(
        `return ["package-progress-step", "package-progress-percent"].map((id) => document.querySelector('[data-testid="' + id + '"]')?.textContent);`,
      );
      if (step !== "Writing the archive") continue;
      const value = Number.parseInt(percent, 10);
      zipping.push(value);
      if (value > 65 && zipping.filter((v) => v > 65).length === 1) await shot("running");
    }
    assert.ok(
      zipping.some((value) => value > 60 && value < 100),
      `the bar read ${zipping.join(", ")} while zipping`,
    );
    assert.deepEqual(zipping, [...zipping].sort((a, b) => a - b), "the bar went back");
    const seen = await waitForView(app, "success", { timeout: 120000 });
    assert.ok(!seen.includes("error"), seen.join(" → "));
    assert.ok(
      (await toastTexts(app)).some((text) => text.includes("Project packaged successfully")),
      "no success toast",
    );
    await shot("success");

    assert.ok(existsSync(target), "no archive was written");
    archive.test(target);
    const entries = archive.entries(target);
    assert.ok(entries.includes("Content/skin_pack/skins.json"), entries.join("\n"));
    assert.ok(entries.includes("Content/filler.bin"), entries.join("\n"));
    assert.deepEqual(await texts("package-archive-name"), ["Sky Heroes.zip"]);
    assert.match((await texts("package-archive-size"))[0], /^Size: 1\d\d MB$/);

    await app.click(byId("package-open-folder"));
    const deadline = Date.now() + 10000;
    while (opener.opened().length === 0 && Date.now() < deadline) await sleep(100);
    assert.deepEqual(opener.opened(), [realpathSync(saved)]);

    await app.click(byId("build-logs-toggle"));
    await app.settled(byId("build-logs-entries"));
    const lines = await app.execute(`return document.querySelectorAll('${byId("build-log-row")}').length;`);
    assert.ok(lines > 5, `${lines} log lines`);
    // The editor frame scrolls; at its end the open panel clears the step bar.
    await app.execute(`const frame = document.querySelector('${byId("editor-frame")}'); frame.scrollTop = frame.scrollHeight;`);
    await sleep(800);
    await shot("build-logs");
  });

  it("a target the host refuses gives the error view, then idle again", async () => {
    const uuid = await app.execute(`${STORE} return app.project.uuid;`);
    rmSync(join(app.dataDir, "Projects", uuid, "out", "Content", "filler.bin"), { force: true });
    // The scripted dialog answers a path no save dialog returned: package_pack refuses it.
    await scriptSaveDialog(app);
    const refused = join(saved, "never-chosen.zip");
    await setSaveAnswer(app, refused);
    await app.click(byId("package-again"));
    await waitForView(app, "error", { timeout: 60000 });
    assert.deepEqual(await texts("package-error"), ["Packaging did not finish. The error messages tell what went wrong."]);
    assert.equal(await app.execute(`${STORE} return app.outputZipFile;`), null);
    await shot("error");
    const started = Date.now();
    await waitForView(app, "idle", { timeout: 5000 });
    assert.ok(Date.now() - started <= 3500, "the error view stayed longer than 3 s");
    assert.ok(!existsSync(refused), "the refused archive was written");
    const errors = await app.execute(`${STORE} return app.outputLogs.filter((e) => e.type === "ERROR").map((e) => e.message);`);
    assert.ok(
      errors.some((line) => line.includes("Error while zipping the project")),
      errors.join("\n"),
    );
  });
});
