// A person's way through the real app, for tests that drive only the interface: clicks, keys,
// paths typed into the host's GTK dialogs, files handed to the page's own file inputs through
// WebDriver (WebKit answers those from the automation session rather than with a dialog), and
// reads of the DOM. Nothing here calls the store or the page's test hooks.
import { execFileSync } from "node:child_process";
import { ORIGIN } from "./app.mjs";
import { join } from "node:path";
import { chooseFile, clickCentred, writePicture } from "./art.mjs";
import { dialogWindow, typeIntoChooser } from "./packaging.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const byId = (id) => `[data-testid="${id}"]`;
const exists = (css) => `return !!document.querySelector(${JSON.stringify(css)});`;

/** Opens the home page and waits until its tiles are there. */
export async function openHome(app) {
  await app.request("POST", `/session/${app.sessionId}/url`, { url: `${ORIGIN}/` });
  await app.waitFor(exists(byId("tile-skin")), { timeout: 30000 });
  await app.settled(byId("home-start"));
}

/** Clicks the tiles in order, then Start; answers the route the editor opened on. */
export async function composeAndStart(app, tiles) {
  for (const tile of tiles) {
    await app.click(byId(`tile-${tile}`));
    await app.waitFor(`return !!document.querySelector(arguments[0])?.dataset.active || !!document.querySelector(arguments[0])?.dataset.part;`, {}, byId(`tile-${tile}`));
  }
  await app.waitFor("return !document.querySelector(arguments[0]).disabled", {}, byId("home-start"));
  await app.click(byId("home-start"));
  await app.waitFor("return location.pathname.startsWith('/project/')", { timeout: 10000 });
  return app.execute("return location.pathname;");
}

/** Replaces the text of an input with `text`, typed key by key. */
export async function retype(app, css, text) {
  await app.settled(css);
  const element = await app.element(css);
  await app.request("POST", `/session/${app.sessionId}/element/${element}/clear`, {});
  await app.request("POST", `/session/${app.sessionId}/element/${element}/value`, { text });
}

/** Chooses `path` with an art slot's Select button (a host dialog) until the slot shows it. */
export const chooseArt = (app, slot, path) =>
  chooseFile(app, byId(`art-select-${slot}`), path, exists(byId(slot === "panorama" ? "panorama-image" : `art-image-${slot}`)));

/** Hands screenshot files to the art page's upload tile and waits for their cards. */
export async function addScreenshots(app, paths) {
  await app.waitFor(exists("#art-dropzone-marketingArts"), { timeout: 15000 });
  await app.type("#art-dropzone-marketingArts", paths.join("\n"));
  await app.waitFor(
    `return document.querySelectorAll("[data-testid^='screenshot-card-']").length >= arguments[0] && !document.querySelector("[data-testid='screenshot-pending']");`,
    { timeout: 60000 },
    paths.length,
  );
}

/** Writes the pictures the art step takes into `work`: key and partner art, a pack icon, a panorama and five screenshots. */
export function writeArtFiles(work) {
  writePicture(join(work, "key.png"), 1920, 1080, [230, 120, 30]);
  writePicture(join(work, "partner.png"), 1920, 1080, [30, 120, 230]);
  writePicture(join(work, "icon.png"), 256, 256, [220, 30, 140]);
  writePicture(join(work, "panorama.png"), 2000, 450, [60, 140, 90]);
  for (let i = 0; i < 5; i++) writePicture(join(work, `shot${i}.png`), 1920, 1080, [40 * i, 200 - 30 * i, 90]);
}

/** Adds the pictures of writeArtFiles on the art step: key and partner art, and what the pack type asks for. */
export async function addArt(app, work, { packIcon = false, panorama = false, screenshots = true } = {}) {
  await chooseArt(app, "keyArt", join(work, "key.png"));
  await chooseArt(app, "partnerArt", join(work, "partner.png"));
  if (packIcon) await chooseArt(app, "packIcon", join(work, "icon.png"));
  if (panorama) await chooseArt(app, "panorama", join(work, "panorama.png"));
  if (screenshots) await addScreenshots(app, [0, 1, 2, 3, 4].map((i) => join(work, `shot${i}.png`)));
}

/** The step bar's colours, by step number. */
export const stepColours = (app) =>
  app.execute(`return Object.fromEntries([...document.querySelectorAll("[data-testid^='step-']")]
    .filter((b) => /^step-\\d+$/.test(b.dataset.testid)).map((b) => [b.dataset.testid.slice(5), b.dataset.color]));`);

/** Presses the forward arrow and waits until the route changes. */
export async function stepForward(app) {
  const before = await app.execute("return location.pathname;");
  await clickCentred(app, byId("step-forward"));
  await app.waitFor("return location.pathname !== arguments[0];", { timeout: 10000 }, before);
  return app.execute("return location.pathname;");
}

/**
 * Opens the import dialog with `trigger`, chooses `path` (a folder when `folder`) in the host's
 * open dialog, starts the import and waits until the dialog has closed.
 */
export async function importThroughDialog(app, trigger, path, { folder = false } = {}) {
  await app.click(trigger);
  await app.click(byId(folder ? "import-open-folder" : "import-open-file"));
  const id = await dialogWindow();
  for (let attempt = 0; attempt < 3; attempt++) {
    try {
      await typeIntoChooser(id, path, { folder });
    } catch {
      /* the chooser closed meanwhile */
    }
    try {
      await app.waitFor("return !!document.querySelector(arguments[0]) && !document.querySelector(arguments[0]).disabled;", { timeout: 30000 }, byId("import-start"));
      break;
    } catch (error) {
      if (attempt === 2) throw error;
    }
  }
  await app.click(byId("import-start"));
  await app.waitFor(`return !document.querySelector(${JSON.stringify(byId("import-start"))});`, { timeout: 120000 });
}

/** Presses Start Packaging, types `path` into the host's save dialog and waits for success. */
export async function packageFromScreen(app, path) {
  try {
    await app.waitFor(exists(byId("package-checks-pass")), { timeout: 20000 });
  } catch {
    const view = await app.execute("return document.querySelector(arguments[0])?.dataset.view;", byId("package-page"));
    throw new Error(`the checks do not pass (${view}): ${(await textsOf(app, byId("package-check-message"))).join("; ")}`);
  }
  await app.click(byId("package-start"));
  const id = await dialogWindow();
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
  execFileSync("xdotool", ["type", "--delay", "10", path]);
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
  const view = await app.waitFor(
    `const view = document.querySelector(arguments[0])?.dataset.view;
     return view === "success" || view === "error" ? view + ": " + document.querySelector(arguments[0]).textContent : null;`,
    { timeout: 180000 },
    byId("package-page"),
  );
  if (!view.startsWith("success")) {
    const log = await textsOf(app, byId("build-log-row"));
    throw new Error(`packaging failed: ${view}\n${log.join("\n")}`);
  }
}

/** The texts of the elements `css` matches. */
export const textsOf = (app, css) => app.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim());`, css);
