// A person's way through the real app, for tests that drive only the interface: clicks, keys,
// paths typed into the host's GTK dialogs, files handed to the page's own file inputs through
// WebDriver (WebKit answers those from the automation session rather than with a dialog), and
// reads of the DOM. Nothing here calls the store or the page's test hooks.
import { after, before } from "node:test";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp, ORIGIN } from "./app.mjs";
import { chooseFile, clickCentred, writePicture } from "./art.mjs";
import { answerSaveDialog, dialogWindow, typeIntoChooser } from "./packaging.mjs";

export { answerSaveDialog };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const byId = (id) => `[data-testid="${id}"]`;
const exists = (css) => `return !!document.querySelector(${JSON.stringify(css)});`;

export const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;

/**
 * The app and a work folder for the tests of one `describe`: before them, a fresh folder that
 * `prepare(work)` fills (made writable afterwards, as fixtures may be read-only) and the app
 * started on its home page; after them, both removed. Read `session.app` and `session.work`
 * inside the tests.
 */
export function useUserSession(name, prepare = () => {}) {
  const session = { app: null, work: null };
  before(async () => {
    session.work = mkdtempSync(join(tmpdir(), `stowmark-${name}-`));
    await prepare(session.work);
    execFileSync("chmod", ["-R", "u+w", session.work]);
    session.app = await launchApp();
    await openHome(session.app);
  });
  after(async () => {
    await session.app?.close();
    for (const folder of [session.work, session.app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });
  return session;
}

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
  await answerSaveDialog(path);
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

/**
 * Walks forward from the current step to the package step; on each route, the first handler
 * whose key the route starts with fills the step. Answers the routes passed on the way.
 */
export async function walkSteps(app, handlers) {
  const seen = [];
  for (let route = await stepForward(app); route !== "/project/package/"; route = await stepForward(app)) {
    seen.push(route);
    const handler = Object.entries(handlers).find(([prefix]) => route.startsWith(prefix))?.[1];
    if (handler) await handler(route);
  }
  return seen;
}

/** On a world or dynamic world step: loads the world folder `source` through the world card. */
export async function loadWorld(app, source) {
  await importThroughDialog(app, byId("world-pack-card-header"), source, { folder: true });
  await app.waitFor("return document.querySelector(arguments[0])?.dataset.loaded === 'true';", { timeout: 30000 }, byId("world-pack-card"));
}

/** On the texture pack step: loads the folder `source`, names and describes the pack, gives it `icon`. */
export async function loadTexturePack(app, source, { name, description, icon }) {
  await importThroughDialog(app, byId("texture-pack-card-header"), source, { folder: true });
  await app.waitFor("return document.querySelector(arguments[0])?.dataset.loaded === 'true';", { timeout: 30000 }, byId("texture-pack-card"));
  await retype(app, `${byId("texture-pack-card")} input`, name);
  await retype(app, `${byId("texture-pack-card")} textarea`, description);
  await app.type("#pack-icon-textureIcon", icon);
  await app.waitFor("return !!document.querySelector(arguments[0]);", { timeout: 15000 }, byId("textureIcon-delete"));
}

/** The names in the skin list, top to bottom. */
export const listedSkins = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-testid^='skin-row-']")].map((row) => row.textContent.trim());`);

/** Hands skin files to the skin chooser and waits until the list holds `total` skins. */
export async function importSkins(app, files, total = files.length) {
  await app.settled(byId("skin-import"));
  await app.type(byId("skin-import-input"), files.join("\n"));
  await app.waitFor("return document.querySelectorAll(\"[data-testid^='skin-row-']\").length === arguments[0];", { timeout: 20000 }, total);
}

/** On the skin pack step: names the pack and hands the skin files to the skin chooser. */
export async function fillSkinPack(app, name, files) {
  await retype(app, byId("skin-pack-name"), name);
  await importSkins(app, files);
}

/** Chooses a value of a native drop-down the way its change reaches React. */
export async function chooseOption(app, css, value) {
  await app.execute(
    `const select = document.querySelector(arguments[0]);
     const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
     setter.call(select, arguments[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    css,
    value,
  );
}

/** A catalog of the interface's texts: `text(key, values)` as the page shows it. */
export function catalog(language) {
  const dictionary = JSON.parse(readFileSync(new URL(`../../ui/text/dictionaries/${language}.json`, import.meta.url), "utf8"));
  return (key, values = {}) => {
    const found = key.split(".").reduce((node, part) => node?.[part], dictionary);
    if (typeof found !== "string") throw new Error(`no text for ${key} in ${language}`);
    return found.replace(/\{\{\s*(\w+)\s*\}\}/g, (_, name) => values[name] ?? "");
  };
}

/** Switches the interface's language in the settings, waiting until the File menu shows `text("windowBar.files.file")`. */
export async function switchLanguage(app, language) {
  const text = catalog(language);
  await app.click(byId("menu-app"));
  await app.click(byId("menu-item-settings"));
  await app.waitFor(exists(byId("settings-language")));
  await chooseOption(app, byId("settings-language"), language);
  await app.waitFor("return document.querySelector(arguments[0]).innerText.trim() === arguments[1];", {}, byId("menu-file"), text("windowBar.files.file"));
  await app.click(byId("settings-close"));
  await app.waitFor("return !document.querySelector(arguments[0]);", {}, byId("settings-modal"));
  return text;
}

/**
 * Saves a screenshot to `file` once the window shows what the page holds: after a route change
 * or a native dialog its picture can lag the DOM by a few frames.
 */
export async function snapshot(app, file) {
  await app.executeAsync("for (let i = 0; i < 3; i++) await new Promise((r) => requestAnimationFrame(r));");
  await new Promise((r) => setTimeout(r, 300));
  return app.screenshot(file);
}
