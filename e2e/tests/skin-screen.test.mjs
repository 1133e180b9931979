// The skin pack screen in the real app, driven as a person would: skin images chosen in the
// "Import Skins" chooser, rows selected by clicks and keys, renamed with Enter, reordered by
// dragging, the pack saved from the window bar. The store and the written files are only read,
// to check what the clicks did. Screenshots go to /tmp/skins-*.png.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { launchApp } from "../lib/app.mjs";
import { archive } from "../lib/packaging.mjs";
import { dragOnto, drawnShare, rectOf, saveUnfinishedPackage } from "../lib/skins.mjs";
import { listedSkins } from "../lib/userFlow.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;
const byId = (id) => `[data-testid="${id}"]`;
const STORE = "const app = window.__stowmarkTest.store.useAppStore.getState();";
/** The preview's own ground, #24326A: what a blank preview would show everywhere. */
const CANVAS_GROUND = [0x24, 0x32, 0x6a];

describe("the skin pack screen", () => {
  let app;
  let sources;
  let skinFolder;

  before(async () => {
    sources = mkdtempSync(join(tmpdir(), "stowmark-skins-sources-"));
    for (const name of ["steve_skin.png", "alex_skin.png"]) {
      copyFileSync(join(FIXTURES, "skin-pack-good", name), join(sources, name));
    }
    copyFileSync(join(FIXTURES, "skin-pack-good", "steve_skin.png"), join(sources, "KNIGHT.PNG"));
    copyFileSync(join(FIXTURES, "world-template-folder", "aop_mobwt", "world_icon.jpeg"), join(sources, "photo.jpg"));
    execFileSync("chmod", ["-R", "u+w", sources]);
    app = await launchApp();
    await app.open("/");
    await app.waitFor(`${STORE} return app.isLanguageLoaded`, { timeout: 20000 });
  });
  after(async () => {
    await app?.close();
    for (const folder of [sources, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const skins = () => app.execute(`${STORE} return app.project.skinPack.skinList.map((s) => s.name + "/" + s.model + "/" + s.price);`);
  const current = () => app.execute(`${STORE} return app.skin.name;`);
  const rowNames = () => listedSkins(app);

  /** Waits until the preview has drawn what the page holds, then saves a screenshot. */
  async function snapshot(name) {
    await app.executeAsync("for (let i = 0; i < 4; i++) await new Promise((r) => requestAnimationFrame(r));");
    await new Promise((r) => setTimeout(r, 400));
    return app.screenshot(`/tmp/skins-${name}.png`);
  }

  /** The share of the preview's canvas that the model covers in a screenshot. */
  async function previewDrawn(file) {
    return drawnShare(file, await rectOf(app, byId("skin-preview-canvas")), CANVAS_GROUND);
  }

  /**
   * Chooses files in the "Import Skins" chooser. Under automation WebKit answers a page's file
   * chooser from the driver rather than opening the GTK dialog, so the paths go to the chooser's
   * input as WebDriver selects files: one path a line.
   */
  async function choose(...names) {
    await app.settled(byId("skin-import"));
    await app.type(byId("skin-import-input"), names.map((name) => join(sources, name)).join("\n"));
  }

  /**
   * Drops a file on the list. A desktop drag cannot be scripted under Xvfb (the window system's
   * drag protocol has no scriptable source there), so the page gets the events a drop brings,
   * carrying a DataTransfer with the file's bytes.
   */
  async function dropOnList(name) {
    const list = byId("skin-list-drop");
    await app.settled(list);
    // The list takes no drop while an import runs: its skins are listed before it ends (the
    // last one is still shown in the preview), so wait for the import button to come back.
    await app.waitFor("return !document.querySelector(arguments[0]).disabled", {}, byId("skin-import"));
    const bytes = readFileSync(join(sources, name)).toString("base64");
    const taken = await app.execute(
      `const bytes = Uint8Array.from(atob(arguments[2]), (c) => c.charCodeAt(0));
       const dragged = new DataTransfer();
       dragged.items.add(new File([bytes], arguments[1], { type: "image/png" }));
       return ["dragenter", "dragover", "drop"].map((type) =>
         !document.querySelector(arguments[0]).dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dragged })));`,
      list,
      name,
      bytes,
    );
    // The list takes the drag over and the drop, so the web view never opens the file.
    assert.deepEqual(taken.slice(1), [true, true]);
  }

  async function select(index) {
    await app.click(`${byId(`skin-row-${index}`)} ${byId("skin-name")}`);
    await app.waitFor(`${STORE} return app.editingSkin && app.skin.url_blob_path === app.editingSkin.url_blob_path`);
  }

  it("opens on a new skin pack with Steve turning in the 3D preview", async () => {
    await app.click(byId("tile-skin"));
    await app.waitFor("return !document.querySelector(arguments[0]).disabled", {}, byId("home-start"));
    await app.click(byId("home-start"));
    await app.click(byId("step-2"));
    await app.settled(byId("skin-pack-page"));
    await app.waitFor(`return !!document.querySelector('${byId("skin-preview-canvas")}')`, { timeout: 10000 });
    assert.equal(await app.execute(`return !!document.querySelector('${byId("skin-preview-unavailable")}')`), false);
    const shot = await snapshot("empty");
    const share = await previewDrawn(shot);
    assert.ok(share > 0.05, `the preview is blank: ${(share * 100).toFixed(1)} % drawn`);
    skinFolder = join(
      app.dataDir,
      "Projects",
      await app.execute(`${STORE} return app.project.uuid;`),
      "out",
      "Content",
      "skin_pack",
    );
  });

  it("imports chosen and dropped skins: PNGs of any letter case, a JPEG refused by name", async () => {
    await choose("steve_skin.png", "alex_skin.png", "photo.jpg");
    await app.waitFor(
      `return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes("photo.jpg was not imported: skins need transparency"));`,
    );
    await app.waitFor(`${STORE} return app.project.skinPack.skinList.length === 2;`);
    await dropOnList("KNIGHT.PNG");
    // The last import is selected once the list shows it.
    await app.waitFor(`${STORE} return app.editingSkin?.name === "KNIGHT";`);
    assert.deepEqual(await skins(), ["steve skin/default/paid", "alex skin/slim/paid", "KNIGHT/default/paid"]);
    assert.deepEqual(await rowNames(), ["steve skin", "alex skin", "KNIGHT"]);
    for (const file of ["steve skin.png", "alex skin.png", "KNIGHT.png"]) {
      assert.ok(existsSync(join(skinFolder, file)), `working file ${file}`);
    }

    await select(0);
    await app.settled(byId("skin-pack-page"));
    const classic = await snapshot("classic");
    assert.ok((await previewDrawn(classic)) > 0.05, "classic skin drawn");
    await select(1);
    assert.equal(await app.execute(`return document.querySelector('${byId("skin-model-slim")}').getAttribute("aria-checked")`), "true");
    const slim = await snapshot("slim");
    assert.ok((await previewDrawn(slim)) > 0.05, "slim skin drawn");
    await app.click(byId("skin-toggle-exploded"));
    const exploded = await snapshot("exploded");
    assert.ok((await previewDrawn(exploded)) > 0.05, "exploded skin drawn");
    assert.equal(await app.execute(`return document.querySelector('${byId("skin-toggle-tPose")}').disabled`), true);
    await app.click(byId("skin-toggle-exploded"));
  });

  it("renames by Enter, reorders by dragging, sets a skin free and deletes one", async () => {
    await select(0);
    await app.type(byId("skin-list"), "\uE007");
    await app.waitFor(`return document.activeElement === document.querySelector('${byId("skin-rename")}')`, { timeout: 3000 });
    // One sequence per step: WebKit's driver lost the characters that followed these keys in one.
    await app.type(byId("skin-rename"), "\uE009a\uE000");
    await app.type(byId("skin-rename"), "\uE003");
    await app.type(byId("skin-rename"), "Red Knight");
    await app.type(byId("skin-rename"), "\uE007");
    await app.waitFor(`return !document.querySelector('${byId("skin-rename")}')`);
    assert.deepEqual(await rowNames(), ["Red Knight", "alex skin", "KNIGHT"]);

    await dragOnto(app, byId("skin-handle-0"), byId("skin-row-2"));
    await app.waitFor(`${STORE} return app.project.skinPack.skinList[2].name === "Red Knight";`, { timeout: 5000 });
    assert.deepEqual(await rowNames(), ["alex skin", "KNIGHT", "Red Knight"]);
    assert.deepEqual(await app.execute(`${STORE} return app.project.skinPack.texts[0].translations.map((t) => t.value);`), [
      "alex skin",
      "KNIGHT",
      "Red Knight",
    ]);
    // skins.json is rewritten for the new order.
    const textures = () => JSON.parse(readFileSync(join(skinFolder, "skins.json"), "utf8")).skins.map((skin) => skin.texture);
    const expected = ["customSlim_alex_skin.png", "custom_KNIGHT.png", "custom_Red_Knight.png"];
    for (let waited = 0; waited < 5000 && JSON.stringify(textures()) !== JSON.stringify(expected); waited += 100) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(textures(), expected);

    await select(0);
    await app.click(byId("skin-price-free"));
    await app.waitFor(`return !!document.querySelector('${byId("skin-row-0")} ${byId("coin-free")}')`);

    await select(1);
    await app.click(byId("skin-delete"));
    await app.waitFor(
      `${STORE} return app.project.skinPack.skinList.length === 2 && !document.querySelector('${byId("skin-delete")}').disabled;`,
    );
    // The skin that took the deleted one's place is current.
    assert.equal(await current(), "Red Knight");
    assert.ok(!existsSync(join(skinFolder, "KNIGHT.png")), "the deleted skin's file is gone");
    assert.ok(existsSync(join(skinFolder, "steve skin.png")), "the renamed skin keeps its file");

    const packName = byId("skin-pack-name");
    await app.click(packName);
    await app.type(packName, "\uE009a\uE000");
    await app.type(packName, "\uE003");
    await app.type(packName, "Castle Crew");
    await app.waitFor(`${STORE} return app.project.skinPack.texts[0].packName === "Castle Crew";`);
    assert.deepEqual(await skins(), ["alex skin/slim/free", "Red Knight/default/paid"]);
    await snapshot("edited");
  });

  it("packages skins.json, the language file and the cleaned textures", async () => {
    const zip = join(app.dataHome, "Castle Crew.zip");
    await saveUnfinishedPackage(app, zip);
    archive.test(zip);
    const folder = "Content/skin_pack/";
    const entries = archive.entries(zip);
    const skinsJson = JSON.parse(archive.text(zip, `${folder}skins.json`));
    const N = skinsJson.serialize_name;
    assert.deepEqual(skinsJson.skins, [
      { localization_name: "alex_skin", geometry: "geometry.humanoid.customSlim", texture: "customSlim_alex_skin.png", type: "free" },
      { localization_name: "Red_Knight", geometry: "geometry.humanoid.custom", texture: "custom_Red_Knight.png", type: "paid" },
    ]);
    assert.equal(
      archive.text(zip, `${folder}texts/en_US.lang`),
      `skinpack.${N}=Castle Crew\nskin.${N}.alex_skin=alex skin\nskin.${N}.Red_Knight=Red Knight\n`,
    );
    for (const texture of ["customSlim_alex_skin.png", "custom_Red_Knight.png"]) {
      const png = PNG.sync.read(archive.bytes(zip, folder + texture));
      const alpha = (x, y) => png.data[(y * png.width + x) * 4 + 3];
      // Cleaned: the corner outside the layout is transparent, the head's front is not.
      assert.deepEqual([png.width, png.height, alpha(0, 0), alpha(8, 8)], [64, 64, 0, 255], texture);
    }
    // The working copies of the skins stay out of the submission.
    const pngs = entries.filter((entry) => entry.startsWith(folder) && entry.endsWith(".png") && !entry.includes("/texts/"));
    assert.deepEqual(pngs.sort(), [`${folder}customSlim_alex_skin.png`, `${folder}custom_Red_Knight.png`]);
  });
});
