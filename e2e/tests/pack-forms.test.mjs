// The pack pages and the import dialog in the real app, driven as a person would: clicks and
// typing in the page, paths typed into the native GTK choosers, packages saved through the
// window bar's "Save Unfinished Package". The store and the written files are only read, to
// check what the clicks did.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { launchApp } from "../lib/app.mjs";
import { answerSaveDialog, archive, dialogWindow, typeIntoChooser } from "../lib/packaging.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;
const byId = (id) => `[data-testid="${id}"]`;

/** The sources, copied: the fixtures are read-only. */
const SOURCES = {
  world: "archives/SampleParkourWorld.mcworld",
  worldTemplate: "world-template-folder/aop_mobwt",
  addon: "archives/mclive2022.mcaddon",
  texture: "resource-pack-flat",
};

/** What each card of the page shows, in page order: its state, header button and fields. */
const CARD_FIELDS = `
  return [...document.querySelectorAll("section[data-loaded]")].map((card) => {
    const id = card.dataset.testid;
    const inputs = [...card.querySelector("[data-testid='" + id + "-fields']").querySelectorAll("input, textarea")];
    return {
      card: id,
      loaded: card.dataset.loaded === "true",
      header: card.querySelector("[data-testid='" + id + "-header']").textContent.trim(),
      name: inputs[0].value,
      version: inputs[1].value,
      disabled: inputs.every((input) => input.disabled),
    };
  });`;

/** A card as CARD_FIELDS reads it: loaded with a name and version, or empty and disabled. */
const loadedCard = (card, header, name, version) => ({ card, loaded: true, header, name, version, disabled: false });
const emptyCard = (card, header) => ({ card, loaded: false, header, name: "", version: "", disabled: true });

/** How the import dialog's help begins for each target it is opened with. */
const HELP = {
  NORMAL: "Import a .zip, .mcworld, .mcaddon file or a project folder",
  WORLD: "Import a world",
  ADDON: "Import an add-on",
  TEXTURE: "Import a texture pack",
};

const STORE = "const app = window.__stowmarkTest.store.useAppStore.getState();";

describe("pack pages and the import dialog", () => {
  let app;
  let sources;
  let saved;

  before(async () => {
    sources = mkdtempSync(join(tmpdir(), "stowmark-forms-sources-"));
    for (const source of Object.values(SOURCES)) {
      cpSync(join(FIXTURES, source), join(sources, source.split("/").pop()), { recursive: true });
    }
    execFileSync("chmod", ["-R", "u+w", sources]);
    saved = mkdtempSync(join(tmpdir(), "stowmark-forms-saved-"));
    app = await launchApp();
    await app.open("/");
    await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
  });
  after(async () => {
    await app?.close();
    for (const folder of [sources, saved, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const sourcePath = (name) => join(sources, SOURCES[name].split("/").pop());
  const cards = () => app.execute(CARD_FIELDS);
  const isVisible = (id) =>
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", "."]).toString().split("\n").includes(id);

  /**
   * Types `path` into the native chooser that a click just opened, until the page has taken
   * the answer (`answered`, a page script). A key sent before the chooser is ready is lost, so
   * the entry is typed again while the chooser is still on screen.
   */
  async function answerChooser(path, { folder = false, answered }) {
    const id = await dialogWindow();
    for (let attempt = 0; attempt < 3; attempt++) {
      if (isVisible(id)) {
        try {
          await typeIntoChooser(id, path, { folder });
        } catch {
          /* the chooser closed meanwhile */
        }
      }
      try {
        return await app.waitFor(answered, { timeout: 8000 }, path);
      } catch {
        /* not answered yet: type again if the chooser is still there */
      }
    }
    throw new Error(`the chooser did not answer ${path}`);
  }

  /** From an open import dialog: chooses the source, looks at the analysis, presses Import. */
  async function importThroughDialog(path, { target, folder = false, items, screenshot }) {
    await app.settled(byId("import-modal"));
    // The dialog was opened for the page's target: its help names what that target takes.
    assert.ok((await app.text(byId("import-help"))).startsWith(HELP[target]), `help for ${target}`);
    await app.click(byId(folder ? "import-open-folder" : "import-open-file"));
    await answerChooser(path, {
      folder,
      answered: `${STORE} return app.importState.packFilePath === arguments[0] && !!app.importState.packAnalysis;`,
    });
    await app.settled(byId("import-items"));
    assert.equal(await app.text(byId("import-selected")), `Selected: ${path}`);
    const listed = await app.execute(
      `return [...document.querySelectorAll("[data-testid^='import-item-']")].map((item) => item.dataset.testid.slice(12));`,
    );
    assert.deepEqual(listed, items, "items the analysis found");
    if (screenshot) await snapshot(screenshot);
    await app.click(byId("import-start"));
    await app.waitFor(`return !document.querySelector('${byId("import-modal")}')`, { timeout: 60000 });
  }

  /** "Save Unfinished Package" from the window bar, `path` typed into the native save dialog. */
  async function saveUnfinished(name) {
    const path = join(saved, name);
    await app.click(byId("menu-file"));
    await app.click(byId("menu-item-save-unfinished"));
    await answerSaveDialog(path);
    await app.waitFor(`${STORE} return app.outputZipFile === arguments[0];`, { timeout: 60000 }, path);
    assert.ok(existsSync(path), "no archive was written");
    archive.test(path);
    return path;
  }

  /** Leaves the project through the window bar's reset, and composes `tile` from the home page. */
  async function composeFresh(tile, page) {
    await app.click(byId("menu-file"));
    await app.click(byId("menu-item-reset-project"));
    await app.click(byId("delete-project-continue"));
    await app.waitFor(`${STORE} return !app.project?.packType && location.pathname === "/";`, { timeout: 10000 });
    await app.click(byId(`tile-${tile}`));
    await app.waitFor("return !document.querySelector(arguments[0]).disabled", {}, byId("home-start"));
    await app.click(byId("home-start"));
    await app.click(byId("step-2"));
    await app.settled(byId(page));
  }

  /**
   * Saves a screenshot to /tmp/e2eforms-<name>.png once the page has painted what it holds: the
   * window's picture can lag behind the page by several frames after a native dialog or an import.
   * With `icons`, a second one (<name>-icons) shows the pack icon cards below the fields.
   */
  async function snapshot(name, { icons = false } = {}) {
    const painted = () =>
      app.executeAsync("for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r));");
    await painted();
    await app.screenshot(`/tmp/e2eforms-${name}.png`);
    if (!icons) return;
    await app.execute("document.querySelector(\"[data-testid$='Icon-card']\").scrollIntoView({ block: 'center' });");
    await painted();
    await app.screenshot(`/tmp/e2eforms-${name}-icons.png`);
    await app.execute("document.querySelector(arguments[0]).scrollTo(0, 0);", byId("editor-frame"));
  }

  /** The n-th field (from 1) of a card's field box. */
  const fieldOf = (card, n) => `${byId(`${card}-fields`)} > div:nth-child(${n}) :is(input, textarea)`;
  const valueOf = (css) => app.execute("return document.querySelector(arguments[0]).value", css);

  /** Replaces a field's text by typing, as a person selects it all and types over it. */
  async function retype(css, text) {
    await app.click(css);
    // One sequence per step: WebKit's driver lost the characters that followed these keys in one.
    await app.type(css, "\uE009a\uE000");
    await app.type(css, "\uE003");
    await app.type(css, text);
  }

  it("a world export imported from the home screen fills the world page", async () => {
    await app.click(byId("home-import"));
    await importThroughDialog(sourcePath("world"), {
      target: "NORMAL",
      items: ["worldPack"],
      screenshot: "import-dialog-world",
    });
    await app.waitFor("return location.pathname === '/project/art'");
    await app.click(byId("step-2"));
    await app.settled(byId("world-page"));
    // The export holds a world without manifest, texts or packs: it is named after its file and
    // gets the default manifest's version.
    assert.deepEqual(await cards(), [
      loadedCard("world-pack-card", "Delete World Pack", "SampleParkourWorld", "1.0.0"),
      emptyCard("behavior-pack-card", "Load Behavior Pack"),
      emptyCard("resource-pack-card", "Load Resource Pack"),
    ]);
    await snapshot("world-page-world-only");
  });

  it("a world with packs loaded from a card: its name renames the packs, a version typed in parts, both saved", async () => {
    await app.click(byId("behavior-pack-card-header"));
    await importThroughDialog(sourcePath("worldTemplate"), {
      target: "WORLD",
      folder: true,
      items: ["worldPack", "behaviorPack", "resourcePack"],
      screenshot: "import-dialog-world-template",
    });
    await app.waitFor(`return document.querySelectorAll("section[data-loaded='true']").length === 3`, { timeout: 20000 });
    // Names from the .lang files (the manifests say "pack.name"), versions from the manifests.
    assert.deepEqual(await cards(), [
      loadedCard("world-pack-card", "Delete World Pack", "More Mob World Zoo", "1.0.0"),
      loadedCard("behavior-pack-card", "Delete Behavior Pack", "More Mob World Behaviors", "1.0.0"),
      loadedCard("resource-pack-card", "Delete Resource Pack", "More Mob World Resources", "1.0.0"),
    ]);
    await snapshot("world-page-loaded", { icons: true });

    await retype(fieldOf("world-pack-card", 1), "Sky Parkour");
    assert.deepEqual(
      (await cards()).map((card) => card.name),
      ["Sky Parkour", "Sky Parkour Behavior Pack", "Sky Parkour Resource Pack"],
    );

    // A version typed up to its dot is held as far as it goes; the last part completes it.
    const version = fieldOf("behavior-pack-card", 2);
    const stored = `${STORE} return app.project.worldPack.behaviorPack.manifest.header.version;`;
    await retype(version, "1.2.");
    assert.deepEqual([await valueOf(version), await app.execute(stored)], ["1.2.", [1, 2]]);
    await app.type(version, "3");
    assert.deepEqual([await valueOf(version), await app.execute(stored)], ["1.2.3", [1, 2, 3]]);

    const zip = await saveUnfinished("World.zip");
    const template = "Content/world_template/";
    const names = ["", "behavior_packs/aop_mobwbp/", "resource_packs/aop_mobwrp/"].map(
      (folder) => archive.text(zip, `${template}${folder}texts/en_US.lang`).match(/^pack\.name=(.*)$/m)?.[1],
    );
    assert.deepEqual(names, ["Sky Parkour", "Sky Parkour Behavior Pack", "Sky Parkour Resource Pack"]);
    assert.equal(archive.text(zip, `${template}levelname.txt`), "Sky Parkour");
    const manifest = JSON.parse(archive.text(zip, `${template}behavior_packs/aop_mobwbp/manifest.json`));
    assert.deepEqual(manifest.header.version, [1, 2, 3]);
    // The world asks for its behavior pack at the version it now has.
    const listed = JSON.parse(archive.text(zip, `${template}world_behavior_packs.json`));
    assert.deepEqual(listed, [{ pack_id: manifest.header.uuid, version: [1, 2, 3] }]);
  });

  it("deleting each world card's pack leaves the cards empty and disabled", async () => {
    for (const card of ["resource-pack-card", "behavior-pack-card", "world-pack-card"]) {
      await app.click(byId(`${card}-header`));
      await app.waitFor(`return document.querySelector(arguments[0]).dataset.loaded === "false"`, {}, byId(card));
    }
    assert.deepEqual(await cards(), [
      emptyCard("world-pack-card", "Load World Pack"),
      emptyCard("behavior-pack-card", "Load Behavior Pack"),
      emptyCard("resource-pack-card", "Load Resource Pack"),
    ]);
    await snapshot("world-page-unloaded");
  });

  it("an add-on archive loaded from the add-on page fills both cards", async () => {
    await composeFresh("add_on", "addon-page");
    assert.deepEqual(await cards(), [
      emptyCard("behavior-pack-card", "Load Behavior Pack"),
      emptyCard("resource-pack-card", "Load Resource Pack"),
    ]);
    await snapshot("addon-page-unloaded");
    await app.click(byId("resource-pack-card-header"));
    await importThroughDialog(sourcePath("addon"), {
      target: "ADDON",
      items: ["behaviorPack", "resourcePack"],
      screenshot: "import-dialog-addon",
    });
    await app.waitFor(`return document.querySelectorAll("section[data-loaded='true']").length === 2`, { timeout: 20000 });
    // The name fields show the packs' .lang names: the resource pack's .lang holds no pack.name
    // and the behavior pack has none, and an add-on's texts are not filled in from elsewhere.
    const headers = ["MCLive2022BP", "MCLive2022RP"].map(
      (folder) => JSON.parse(archive.text(sourcePath("addon"), `${folder}/manifest.json`)).header,
    );
    assert.deepEqual(await cards(), [
      loadedCard("behavior-pack-card", "Delete Behavior Pack", "", headers[0].version.join(".")),
      loadedCard("resource-pack-card", "Delete Resource Pack", "", headers[1].version.join(".")),
    ]);
    const stored = await app.execute(
      `${STORE} return ["behaviorPack", "resourcePack"].map((m) => app.project.addonPack[m].manifest.header);`,
    );
    assert.deepEqual(stored, headers);
    await snapshot("addon-page-loaded", { icons: true });
  });

  it("a resource pack folder loaded from the texture pack page, and a PNG dropped on its icon, shown and packaged", async () => {
    await composeFresh("texture", "texture-pack-page");
    assert.deepEqual(await cards(), [emptyCard("texture-pack-card", "Load Texture Pack")]);
    await snapshot("texture-page-unloaded");

    await app.click(byId("texture-pack-card-header"));
    await importThroughDialog(sourcePath("texture"), {
      target: "TEXTURE",
      folder: true,
      items: ["texturePack"],
      screenshot: "import-dialog-texture",
    });
    const card = byId("texture-pack-card");
    await app.waitFor(`return document.querySelector(arguments[0]).dataset.loaded === "true"`, { timeout: 20000 }, card);
    // The folder holds only a manifest: no texts, so an empty name field, and the manifest's version.
    const header = JSON.parse(readFileSync(join(sourcePath("texture"), "manifest.json"), "utf8")).header;
    assert.deepEqual(await cards(), [
      loadedCard("texture-pack-card", "Delete Texture Pack", "", header.version.join(".")),
    ]);
    assert.deepEqual(await app.execute(`${STORE} return app.project.texturePack.manifest.header;`), header);

    // A desktop drag cannot be scripted under Xvfb (the window system's drag protocol has no
    // scriptable source there), so the drop is synthesised in the page: the drag events a drop
    // brings, carrying a DataTransfer that holds a PNG made from the bytes passed in.
    const png = new PNG({ width: 256, height: 256 });
    for (let i = 0; i < png.data.length; i += 4) png.data.set([200, (i >> 10) & 0xff, 40, 255], i);
    const bytes = PNG.sync.write(png);
    const zone = byId("drop-zone-pack-icon-textureIcon");
    await app.settled(zone);
    const drag = (type) =>
      app.execute(
        `if (arguments[1] === "dragenter") {
           const bytes = Uint8Array.from(atob(arguments[2]), (c) => c.charCodeAt(0));
           window.__dragged = new DataTransfer();
           window.__dragged.items.add(new File([bytes], "bright.png", { type: "image/png" }));
         }
         const event = new DragEvent(arguments[1], { bubbles: true, cancelable: true, dataTransfer: window.__dragged });
         return !document.querySelector(arguments[0]).dispatchEvent(event);`,
        zone,
        type,
        bytes.toString("base64"),
      );
    // Each event is taken by the zone (cancelled), which lights up while the file is over it.
    assert.deepEqual([await drag("dragenter"), await drag("dragover")], [true, true]);
    await app.waitFor("return !!document.querySelector(arguments[0])", {}, byId("drop-zone-highlight"));
    assert.equal(await drag("drop"), true);
    await app.waitFor("return !!document.querySelector(arguments[0])?.complete", { timeout: 15000 }, byId("textureIcon-image"));
    const stored = await app.execute(
      `${STORE} const icon = app.project.arts.textureIcon;
       const image = document.querySelector(arguments[0]);
       return { type: icon.file.type, size: icon.size, shown: image.src === icon.url_blob_path, width: image.naturalWidth };`,
      byId("textureIcon-image"),
    );
    assert.deepEqual(stored, { type: "image/png", size: "256x256", shown: true, width: 256 });
    await snapshot("texture-page-loaded", { icons: true });

    // The dropped picture is the texture pack's icon in the package.
    const zip = await saveUnfinished("Texture.zip");
    const iconEntry = archive
      .entries(zip)
      .find((entry) => /^Content\/resource_packs\/[^/]+\/pack_icon\.png$/.test(entry));
    assert.ok(iconEntry, archive.entries(zip).join("\n"));
    const written = PNG.sync.read(archive.bytes(zip, iconEntry));
    assert.deepEqual([written.width, written.height], [256, 256]);
    // Uploaded art is stored as JPEG first, so the picture comes back close, not equal.
    const largest = written.data.reduce((most, value, i) => Math.max(most, Math.abs(value - png.data[i])), 0);
    assert.ok(largest <= 8, `the packaged icon is not the dropped picture (a channel differs by ${largest})`);
  });
});
