// The art step in the real app, driven as a person would: images chosen through the native
// GTK file chooser (a path typed into it) and dropped from outside the window, refusals read
// from the toasts, screenshots favourited, dragged and deleted with the mouse, the viewer
// paged with the keyboard, the panorama panned; then the project packaged and its archive's
// "Marketing Art" and "Store Art" folders compared, picture by picture, with what the screen
// showed. The store is only read, to know what the clicks did.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.mjs";
import {
  chooseFile,
  clickCentred,
  dragOnto,
  dropFiles,
  KEYS,
  mouseDrag,
  pictureColours,
  pressKey,
  sameColour,
  waitForToast,
  writePicture,
} from "../lib/art.mjs";
import { answerSaveDialog, archive } from "../lib/packaging.mjs";

const byId = (id) => `[data-testid="${id}"]`;
const STORE = "const app = window.__stowmarkTest.store.useAppStore.getState();";

/** Distinct colours, one per screenshot, far enough apart to survive JPEG. */
const SHOT_COLOURS = [
  [200, 40, 40],
  [40, 160, 60],
  [40, 70, 200],
  [210, 170, 30],
  [150, 40, 170],
  [30, 170, 170],
  [120, 120, 120],
];

/** The grid as shown: each card's id, favourite mark and picture source, in order. */
const GRID = `
  return [...document.querySelectorAll("[data-testid^='screenshot-card-']")].map((card) => ({
    id: card.dataset.id,
    favorite: card.dataset.favorite === "true",
    alt: card.querySelector("img")?.alt,
  }));`;

describe("art screen", () => {
  let app;
  let files;
  let saved;
  /** Files to drop, by name, as dropFiles takes them. */
  const pictures = {};
  /** Each screenshot's card id (its display URL), by the number of its picture. */
  let shotIds = [];

  before(async () => {
    files = mkdtempSync(join(tmpdir(), "stowmark-art-files-"));
    saved = mkdtempSync(join(tmpdir(), "stowmark-art-saved-"));
    const picture = (name, width, height, colour) => (pictures[name] = writePicture(join(files, name), width, height, colour));
    picture("key.png", 1920, 1080, [230, 120, 30]);
    picture("partner.png", 1920, 1080, [30, 120, 230]);
    picture("icon.png", 256, 256, [220, 30, 140]);
    picture("panorama.png", 2000, 450, [60, 140, 90]);
    picture("too-wide.png", 5000, 450, [90, 90, 90]);
    SHOT_COLOURS.forEach((colour, i) => picture(`shot${i}.png`, 1920, 1080, colour));
    pictures["anim.gif"] = { name: "anim.gif", type: "image/gif", base64: "R0lGODlhAQABAAAAACw=" };

    app = await launchApp();
    await app.open("/");
    await app.waitFor(`${STORE} return app.isLanguageLoaded`, { timeout: 20000 });
    await app.click(byId("tile-texture"));
    await app.waitFor("return !document.querySelector(arguments[0]).disabled", {}, byId("home-start"));
    await app.click(byId("home-start"));
    await app.waitFor("return location.pathname.startsWith('/project/art')", { timeout: 10000 });
    await app.settled(byId("art-page"));
  });
  after(async () => {
    await app?.close();
    for (const folder of [files, saved, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const path = (name) => join(files, name);
  const grid = () => app.execute(GRID);
  const stored = (expression) => app.execute(`${STORE} return ${expression};`);

  /** Saves /tmp/art-<name>.png once the page has painted, with `css` scrolled into view first. */
  async function snapshot(name, css) {
    if (css) await app.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'start' });", css);
    else await app.execute("document.querySelector(arguments[0]).scrollTo(0, 0);", byId("editor-frame"));
    await app.executeAsync("for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r));");
    await app.screenshot(`/tmp/art-${name}.png`);
  }

  it("shows the empty slots, the tips, the upload tile and the panorama drop area", async () => {
    const slots = await app.execute(
      `return [...document.querySelectorAll("[data-testid^='art-slot-']")].map((s) => [s.dataset.testid, s.dataset.filled]);`,
    );
    assert.deepEqual(slots, [
      ["art-slot-keyArt", "false"],
      ["art-slot-partnerArt", "false"],
      ["art-slot-packIcon", "false"],
    ]);
    assert.equal(await app.text(byId("art-select-packIcon")), "SELECT PACK ICON ART");
    for (const tip of ["art.keyart", "art.partnerart", "art.packIcon"]) await app.settled(byId(`tip-${tip}`));
    await app.settled(byId("screenshot-empty-cell"));
    await app.settled(byId("drop-zone-panorama-dropzone"));
    await snapshot("empty");
    await snapshot("empty-lower", byId("art-screenshots"));
  });

  it("takes key art, partner art and pack icon through the file chooser and by drops", async () => {
    await chooseFile(app, byId("art-select-keyArt"), path("key.png"), `${STORE} return app.project.arts.keyArt?.file?.name === "key.jpg";`);
    await app.settled(byId("art-image-keyArt"));
    assert.equal(await app.text(byId("art-delete-keyArt")), "DELETE HIGH RES KEY ART");

    assert.deepEqual(await dropFiles(app, byId("drop-zone-art-dropzone-partnerArt"), [pictures["partner.png"]]), [true, true, true]);
    await app.waitFor(`${STORE} return app.project.arts.partnerArt?.file?.name === "partner.jpg";`, { timeout: 15000 });
    await app.settled(byId("art-image-partnerArt"));

    await chooseFile(app, byId("art-select-packIcon"), path("icon.png"), `${STORE} return app.project.arts.packIcon?.size === "256x256";`);
    await app.settled(byId("art-image-packIcon"));
    // Each slot shows the picture the store holds.
    const shown = await app.execute(
      `${STORE} return ["keyArt", "partnerArt", "packIcon"].map((slot) =>
         document.querySelector("[data-testid='art-image-" + slot + "']").src === app.project.arts[slot].url_blob_path);`,
    );
    assert.deepEqual(shown, [true, true, true]);
    await snapshot("slots-filled", byId("art-slot-partnerArt"));
  });

  it("refuses a GIF and a 5000 x 450 panorama with their toasts, then takes a panorama from the chooser", async () => {
    await dropFiles(app, byId("drop-zone-panorama-dropzone"), [pictures["anim.gif"]]);
    await waitForToast(app, "Only following file formats are acceptable: png, jpg, jpeg, psd");
    await dropFiles(app, byId("drop-zone-panorama-dropzone"), [pictures["too-wide.png"]]);
    await waitForToast(app, "Image must be [1000-4000] x 450px");
    assert.equal(await stored("app.project.arts.panorama"), null);

    await chooseFile(app, byId("art-select-panorama"), path("panorama.png"), `${STORE} return !!app.project.arts.panorama;`);
    await app.settled(byId("panorama-image"));
  });

  it("adds screenshots one by one through the chooser and as a dropped batch, each busy until stored", async () => {
    // The tile's own chooser (several files at once) is a file input, which the web view
    // answers through WebDriver under automation rather than with a dialog.
    for (const i of [0, 1]) {
      // The tile is a spinner while a batch is stored, and its chooser is back once that is over.
      await app.waitFor("return !!document.querySelector('#art-dropzone-marketingArts')");
      await app.type("#art-dropzone-marketingArts", path(`shot${i}.png`));
      await app.waitFor(`${STORE} return app.project.arts.marketingArts.length === ${i + 1};`, { timeout: 15000 });
    }
    // Every card of the batch is busy from the drop until the batch is stored.
    await app.execute(`
      window.__pendingSeen = 0;
      window.__pendingWatch = new MutationObserver(() => {
        const busy = document.querySelectorAll("[data-testid='screenshot-pending'][aria-busy='true']").length;
        window.__pendingSeen = Math.max(window.__pendingSeen, busy);
      });
      window.__pendingWatch.observe(document.body, { childList: true, subtree: true, attributes: true });`);
    const batch = [2, 3, 4, 5, 6].map((i) => pictures[`shot${i}.png`]);
    await dropFiles(app, byId("drop-zone-art-dropzone-marketingArts"), batch);
    await app.waitFor(`${STORE} return app.project.arts.marketingArts.length === 7;`, { timeout: 30000 });
    await app.waitFor("return !document.querySelector(\"[data-testid='screenshot-pending']\")");
    assert.equal(await app.execute("window.__pendingWatch.disconnect(); return window.__pendingSeen;"), 5);

    const cards = await grid();
    assert.deepEqual(cards.map((card) => [card.favorite, card.alt]), SHOT_COLOURS.map((_, i) => [true, `Marketing Art N°${i + 1}`]));
    shotIds = cards.map((card) => card.id);
    const colours = await pictureColours(app, cards.map((card) => card.id));
    colours.forEach(({ colour, width }, i) => {
      assert.equal(width, 1920);
      assert.ok(sameColour(colour, SHOT_COLOURS[i]), `card ${i} shows ${colour}, not ${SHOT_COLOURS[i]}`);
    });
    await snapshot("full");
    await snapshot("full-lower", byId("art-screenshots"));
  });

  /** The grid as the numbers of its pictures, a favourite marked "*"; checks the store agrees. */
  async function shownShots() {
    const shown = (await grid()).map((card) => `${shotIds.indexOf(card.id)}${card.favorite ? "*" : ""}`);
    const inStore = await stored(
      `app.project.arts.marketingArts.map((entry) => entry.url_blob_path + (entry.favorite ? "*" : ""))`,
    );
    assert.deepEqual(inStore.map((entry) => `${shotIds.indexOf(entry.replace("*", ""))}${entry.endsWith("*") ? "*" : ""}`), shown);
    return shown;
  }

  it("favourites, unfavourites, reorders by dragging and deletes, keeping favourites first", async () => {
    await clickCentred(app, byId("screenshot-favorite-1"));
    assert.deepEqual(await shownShots(), ["0*", "2*", "3*", "4*", "5*", "6*", "1"]);
    await clickCentred(app, byId("screenshot-favorite-0"));
    assert.deepEqual(await shownShots(), ["2*", "3*", "4*", "5*", "6*", "0", "1"]);
    assert.equal(await app.text(byId("screenshot-favorite-5")), "FAVORITE");
    await clickCentred(app, byId("screenshot-favorite-5"));
    assert.deepEqual(await shownShots(), ["2*", "3*", "4*", "5*", "6*", "0*", "1"]);

    // Held still for longer than the drag delay, then moved onto the third card.
    await app.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", byId("screenshot-card-1"));
    await dragOnto(app, byId("screenshot-image-0"), byId("screenshot-image-2"));
    await app.waitFor(`${STORE} return app.project.arts.marketingArts[0].url_blob_path === arguments[0];`, {}, shotIds[3]);
    assert.deepEqual(await shownShots(), ["3*", "4*", "2*", "5*", "6*", "0*", "1"]);

    await clickCentred(app, byId("screenshot-delete-3"));
    await app.waitFor(`${STORE} return app.project.arts.marketingArts.length === 6;`);
    assert.deepEqual(await shownShots(), ["3*", "4*", "2*", "6*", "0*", "1"]);
    // Each store art is still the one drawn from the screenshot beside it.
    const storeArts = await pictureColours(app, await stored("app.project.arts.storeArts.map((entry) => entry.url_blob_path)"));
    assert.deepEqual(storeArts.map(({ width, height }) => [width, height]), Array(6).fill([800, 450]));
    [3, 4, 2, 6, 0, 1].forEach((shot, i) => assert.ok(sameColour(storeArts[i].colour, SHOT_COLOURS[shot]), `store art ${i}`));
  });

  it("opens the viewer on a clicked screenshot, zooms it and pages with the arrow keys", async () => {
    await clickCentred(app, byId("screenshot-image-1"));
    await app.settled(byId("image-modal"));
    const viewer = () =>
      app.execute(
        `const image = document.querySelector("[data-testid='image-modal-image']");
         return { src: image.getAttribute("src"), zoomed: document.querySelector("[data-testid='image-modal-frame']").dataset.zoomed,
                  current: document.querySelector("[data-testid^='image-modal-square-'][aria-current]")?.textContent,
                  squares: document.querySelectorAll("[data-testid^='image-modal-square-']").length };`,
      );
    assert.deepEqual(await viewer(), { src: shotIds[4], zoomed: "false", current: "2", squares: 6 });
    await snapshot("viewer");
    await app.click(byId("image-modal-frame"));
    assert.equal((await viewer()).zoomed, "true");
    await app.executeAsync("await new Promise((r) => setTimeout(r, 300));");
    await snapshot("viewer-zoomed");
    for (let i = 0; i < 6; i++) await pressKey(app, KEYS.arrowRight);
    assert.deepEqual(await viewer(), { src: shotIds[1], zoomed: "false", current: "6", squares: 6 });
    await pressKey(app, KEYS.arrowLeft);
    assert.deepEqual(await viewer(), { src: shotIds[0], zoomed: "false", current: "5", squares: 6 });
    await pressKey(app, KEYS.escape);
    await app.waitFor(`return !document.querySelector(arguments[0])`, {}, byId("image-modal"));
  });

  it("opens the panorama centred under its hint, and pans it against the mouse", async () => {
    await app.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", byId("panorama-frame"));
    const strip = () =>
      app.execute(
        `const frame = document.querySelector("[data-testid='panorama-frame']");
         return { left: frame.scrollLeft, middle: (frame.scrollWidth - frame.clientWidth) / 2,
                  hint: document.querySelector("[data-testid='panorama-hint']").dataset.shown };`,
      );
    const before = await strip();
    assert.ok(before.middle > 100 && Math.abs(before.left - before.middle) <= 1, JSON.stringify(before));
    assert.equal(before.hint, "true");
    await snapshot("panorama", byId("art-panorama"));
    await mouseDrag(app, byId("panorama-frame"), -100);
    const after = await strip();
    assert.ok(Math.abs(after.left - (before.left + 150)) <= 3, JSON.stringify({ before, after }));
    // The page hears of the scroll at its next frame, which a busy machine delays: the hint
    // turns off then, not necessarily by the time the drag has returned.
    await app.waitFor("return document.querySelector(arguments[0]).dataset.shown === 'false';", { timeout: 5000 }, byId("panorama-hint"));
  });

  it("packages the art the screen shows into Marketing Art and Store Art", async () => {
    const zip = join(saved, "Art.zip");
    await clickCentred(app, byId("menu-file"));
    await app.click(byId("menu-item-save-unfinished"));
    await answerSaveDialog(zip);
    await app.waitFor(`${STORE} return app.outputZipFile === arguments[0];`, { timeout: 60000 }, zip);
    assert.ok(existsSync(zip));

    const entries = archive.entries(zip).filter((entry) => /^(Marketing|Store) Art\/./.test(entry));
    const name = entries.map((entry) => /^Marketing Art\/(.+)_MarketingKeyArt\.jpg$/.exec(entry)?.[1]).find(Boolean);
    assert.ok(name, entries.join("\n"));
    const shots = [3, 4, 2, 6, 0, 1];
    assert.deepEqual(entries.sort(), [
      `Marketing Art/${name}_MarketingKeyArt.jpg`,
      ...shots.map((_, i) => `Marketing Art/${name}_MarketingScreenshot_${i}.jpg`),
      `Marketing Art/${name}_PartnerArt.jpg`,
      `Store Art/${name}_Thumbnail_0.jpg`,
      `Store Art/${name}_packicon_0.jpg`,
      `Store Art/${name}_panorama.jpg`,
      ...shots.map((_, i) => `Store Art/${name}_screenshot_${i}.jpg`),
    ].sort());

    const read = (entry) => archive.bytes(zip, entry).toString("base64");
    const marketing = await pictureColours(app, shots.map((_, i) => read(`Marketing Art/${name}_MarketingScreenshot_${i}.jpg`)));
    const store = await pictureColours(app, shots.map((_, i) => read(`Store Art/${name}_screenshot_${i}.jpg`)));
    shots.forEach((shot, i) => {
      assert.deepEqual([marketing[i].width, marketing[i].height, store[i].width, store[i].height], [1920, 1080, 800, 450]);
      assert.ok(sameColour(marketing[i].colour, SHOT_COLOURS[shot]), `MarketingScreenshot_${i} is not picture ${shot}`);
      assert.ok(sameColour(store[i].colour, SHOT_COLOURS[shot]), `screenshot_${i} is not picture ${shot}`);
    });
    const singles = await pictureColours(app, [
      read(`Marketing Art/${name}_MarketingKeyArt.jpg`),
      read(`Marketing Art/${name}_PartnerArt.jpg`),
      read(`Store Art/${name}_packicon_0.jpg`),
      read(`Store Art/${name}_panorama.jpg`),
      read(`Store Art/${name}_Thumbnail_0.jpg`),
    ]);
    assert.deepEqual(
      singles.map(({ width, height }) => [width, height]),
      [[1920, 1080], [1920, 1080], [256, 256], [2000, 450], [800, 450]],
    );
    [[230, 120, 30], [30, 120, 230], [220, 30, 140], [60, 140, 90], [230, 120, 30]].forEach((colour, i) =>
      assert.ok(sameColour(singles[i].colour, colour), `picture ${i} reads ${singles[i].colour}`),
    );
    // The screen still shows the order it was packaged in.
    assert.deepEqual(await shownShots(), ["3*", "4*", "2*", "6*", "0*", "1"]);
  });

  it("converts a dropped batch of 30 full-HD screenshots while showing each card's progress", async () => {
    const batch = Array.from({ length: 30 }, (_, i) => {
      const colour = [40 + ((i * 53) % 180), 40 + ((i * 97) % 180), 40 + ((i * 31) % 180)];
      return writePicture(path(`batch${i}.png`), 1920, 1080, colour);
    });
    // Seen while the batch runs: the busy cards at most, and a converted card shown while others still wait.
    await app.execute(`
      window.__batch = { busy: 0, progressShown: false };
      window.__batchWatch = new MutationObserver(() => {
        const cards = [...document.querySelectorAll("[data-testid='screenshot-pending']")];
        window.__batch.busy = Math.max(window.__batch.busy, cards.length);
        const states = cards.map((card) => card.dataset.state);
        if (states.includes("converted") && states.some((s) => s === "waiting" || s === "converting")) {
          window.__batch.progressShown = true;
        }
      });
      window.__batchWatch.observe(document.body, { childList: true, subtree: true, attributes: true });`);
    await dropFiles(app, byId("drop-zone-art-dropzone-marketingArts"), batch);
    await app.waitFor("return window.__batch.progressShown", { timeout: 60000 });
    await snapshot("batch", byId("screenshot-pending"));
    await app.waitFor(`${STORE} return app.project.arts.marketingArts.length === 36;`, { timeout: 120000 });
    await app.waitFor("return !document.querySelector(\"[data-testid='screenshot-pending']\")");
    assert.equal(await app.execute("window.__batchWatch.disconnect(); return window.__batch.busy;"), 30);
    // The project had 5 favourites: the first 5 of the batch make 10, and the favourites stay first.
    const marks = (await grid()).map((card) => card.favorite);
    assert.deepEqual(marks, [...Array(10).fill(true), ...Array(26).fill(false)]);
    assert.equal(await stored("app.project.arts.storeArts.length"), 36);
  });
});
