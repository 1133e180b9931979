// The UI shell in the real app: composing every pack type from the home tiles, walking the
// editor's steps, the project guard, the window bar, theme and language, with screenshots.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { ARTIFACTS, launchApp } from "../lib/app.mjs";
import { chooseOption } from "../lib/userFlow.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const path = async (app) => new URL(await app.url()).pathname;

async function waitForPath(app, expected, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const current = await path(app);
    if (current === expected) return;
    if (Date.now() > deadline) throw new Error(`expected route ${expected}, still on ${current}`);
    await sleep(100);
  }
}

/** Opens a route and waits until the start-up gate shows the page. */
async function openPage(app, route, ready = '[data-testid="home-page"]') {
  await app.open(route);
  await app.waitFor(`return !!document.querySelector(${JSON.stringify(ready)})`, { timeout: 20000 });
}

const packType = (app) =>
  app.execute("return window.__stowmarkTest.store.useAppStore.getState().project?.packType ?? null");

async function waitForPackType(app, expected) {
  await app.waitFor(
    "return (window.__stowmarkTest.store.useAppStore.getState().project?.packType ?? null) === arguments[0]",
    { timeout: 20000 },
    expected,
  );
}

const isDisabled = (app, css) => app.execute("const e = document.querySelector(arguments[0]); return !!e && e.disabled", css);
const exists = (app, css) => app.execute("return !!document.querySelector(arguments[0])", css);

/** Records the host calls the page makes from now on. */
async function recordHostCalls(app) {
  await app.execute(`
    if (window.__hostCalls) return;
    window.__hostCalls = [];
    const original = window.fetch.bind(window);
    window.fetch = (input, init) => {
      const url = String(input && input.url ? input.url : input);
      if (url.includes("/__ipc/")) window.__hostCalls.push(decodeURIComponent(url.split("/__ipc/")[1]));
      return original(input, init);
    };`);
}

const hostCalls = (app) => app.execute("return window.__hostCalls || []");

// Title keys of each pack type's steps, as the editor walks them (home step left out).
const STEPS = {
  skin: ["/project/art/", "/project/skin-pack/", "/project/package/"],
  world: ["/project/art/", "/project/world/", "/project/package/"],
  dynamic_world: ["/project/art/", "/project/dynamic/", "/project/package/"],
  texture: ["/project/art/", "/project/texture-pack/", "/project/package/"],
  add_on: ["/project/art/", "/project/addon/", "/project/package/"],
  world_skin: ["/project/art/", "/project/skin-pack/", "/project/world/", "/project/package/"],
  dynamic_world_skin: ["/project/art/", "/project/skin-pack/", "/project/dynamic/", "/project/package/"],
  texture_skin: ["/project/art/", "/project/skin-pack/", "/project/texture-pack/", "/project/package/"],
  world_texture: ["/project/art/", "/project/world/", "/project/texture-pack/", "/project/package/"],
  dynamic_world_texture: ["/project/art/", "/project/dynamic/", "/project/texture-pack/", "/project/package/"],
  mashup: ["/project/art/", "/project/skin-pack/", "/project/world/", "/project/texture-pack/", "/project/package/"],
};

// Tiles clicked in order, and the pack type they compose.
const COMPOSITIONS = [
  [["skin"], "skin"],
  [["world"], "world"],
  [["dynamic_world"], "dynamic_world"],
  [["texture"], "texture"],
  [["add_on"], "add_on"],
  [["mashup"], "mashup"],
  [["world", "skin"], "world_skin"],
  [["skin", "dynamic_world"], "dynamic_world_skin"],
  [["texture", "skin"], "texture_skin"],
  [["world", "texture"], "world_texture"],
  [["dynamic_world", "texture"], "dynamic_world_texture"],
  [["world", "skin", "texture"], "mashup"],
];

describe("UI shell", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
  });

  it("starts on the home page with every tile enabled and none active", async () => {
    await openPage(app, "/");
    // The title fades in; its text is read once it is shown.
    const title = await app.waitFor(
      "return document.querySelector('[data-testid=\"home-title\"]')?.textContent.trim() || null",
    );
    assert.equal(title.toUpperCase(), "STOWMARK");
    for (const tile of ["skin", "world", "dynamic_world", "texture", "mashup", "add_on"]) {
      assert.equal(await isDisabled(app, `[data-testid="tile-${tile}"]`), false, tile);
      assert.equal(await exists(app, `[data-testid="tile-${tile}"][data-active]`), false, tile);
    }
    assert.equal(await isDisabled(app, '[data-testid="home-start"]'), true);
    // Fonts and frames have had time to load before the picture is taken.
    await app.waitFor("return document.fonts.status === 'loaded'");
    await sleep(500);
    await app.screenshot(join(ARTIFACTS, "ui-shell-home.png"));
  });

  for (const [tiles, expected] of COMPOSITIONS) {
    it(`composes ${expected} from ${tiles.join(" + ")} and walks its steps`, async () => {
      await openPage(app, "/");
      // Each tile is pressed as soon as the previous one shows active, while that
      // composition is still being saved: the next one must build on it, not be undone by it.
      for (const tile of tiles) {
        await app.click(`[data-testid="tile-${tile}"]`);
        await app.waitFor("return !!document.querySelector(`[data-testid='tile-${arguments[0]}'][data-active]`)", { timeout: 20000 }, tile);
      }
      await waitForPackType(app, expected);
      if (expected === "mashup" && tiles.length === 3) {
        await app.waitFor("return document.querySelector('[data-testid=\"tile-world\"]').dataset.frame === '23'");
        await app.screenshot(join(ARTIFACTS, "ui-shell-home-mashup.png"));
      }

      await app.click('[data-testid="home-start"]');
      const steps = STEPS[expected];
      await waitForPath(app, steps[0]);
      for (let i = 1; i < steps.length; i++) {
        await app.click('[data-testid="step-forward"]');
        await waitForPath(app, steps[i]);
        assert.equal(await app.execute("return window.__stowmarkTest.store.useStepsStore.getState().currentStep"), i + 1);
      }
      assert.equal(await isDisabled(app, '[data-testid="step-forward"]'), true, "forward is disabled on the last step");
      assert.equal(await exists(app, '[data-testid="step-title"]'), false, "no heading on the package page");
      for (let i = steps.length - 2; i >= 0; i--) {
        await app.click('[data-testid="step-back"]');
        await waitForPath(app, steps[i]);
      }
      await app.click('[data-testid="step-back"]');
      await waitForPath(app, "/");
      assert.equal(await packType(app), expected, "going back home keeps the project");
    });
  }

  it("shows the editor frame with its step bar, and the guard sends a stale route home", async () => {
    await openPage(app, "/");
    await app.click('[data-testid="tile-skin"]');
    await app.click('[data-testid="tile-texture"]');
    await waitForPackType(app, "texture_skin");
    await app.click('[data-testid="home-start"]');
    await waitForPath(app, "/project/art/");
    assert.equal((await app.text('[data-testid="step-title"]')).toUpperCase(), "ART");
    assert.equal(await app.execute("return document.querySelector('[data-testid=\"step-1\"]').dataset.color"), "current");
    assert.equal(await app.execute("return document.querySelector('[data-testid=\"step-2\"]').dataset.color"), "ahead");
    await sleep(400);
    await app.screenshot(join(ARTIFACTS, "ui-shell-editor.png"));

    // A fresh start has no project: the guard shows its toast once and returns home.
    await app.open("/project/world/");
    await waitForPath(app, "/", 20000);
    await app.waitFor("return document.body.innerText.includes('You are not editing a Pack')");
    assert.equal(await app.execute("return document.querySelectorAll('[data-sonner-toast]').length"), 1);
  });

  it("adds a skin pack from the world page", async () => {
    await openPage(app, "/");
    await app.click('[data-testid="tile-world"]');
    await waitForPackType(app, "world");
    await app.click('[data-testid="home-start"]');
    await app.click('[data-testid="step-forward"]');
    await waitForPath(app, "/project/world/");
    await app.click('[data-testid="add-skin-pack"]');
    await waitForPath(app, "/project/skin-pack");
    await waitForPackType(app, "world_skin");
    assert.equal(await app.execute("return window.__stowmarkTest.store.useStepsStore.getState().currentStep"), 2);
    await app.click('[data-testid="step-forward"]');
    await waitForPath(app, "/project/world/");
    assert.equal(await isDisabled(app, '[data-testid="add-skin-pack"]'), true);
  });

  it("window bar: menus, native menu actions and the window buttons", async () => {
    await openPage(app, "/");
    await app.waitFor("return document.querySelector('[data-testid=\"menu-file\"]').innerText.trim() === 'File'");
    await recordHostCalls(app);
    await app.click('[data-testid="menu-file"]');
    await app.waitFor("return !!document.querySelector('[data-testid=\"menu-item-export\"]')");
    assert.match(await app.text('[data-testid="menu-item-import"]'), /Import File\s*Ctrl\+I/);
    assert.equal(await app.execute("return document.querySelector('[data-testid=\"menu-item-export\"]').hasAttribute('data-disabled')"), true);
    await app.click('[data-testid="menu-item-reset-project"]');
    await app.waitFor("return document.body.innerText.includes('Missing Project')");

    await app.click('[data-testid="menu-app"]');
    await app.click('[data-testid="menu-item-settings"]');
    await app.waitFor("return !!document.querySelector('[data-testid=\"settings-modal\"]')");
    await app.click('[data-testid="settings-close"]');
    await app.waitFor("return !document.querySelector('[data-testid=\"settings-modal\"]')");

    // The host's native menu reaches the page as "menu-action".
    await app.execute("window.__stowmarkTest.shell.emit('menu-action', 'settings')");
    await app.waitFor("return !!document.querySelector('[data-testid=\"settings-modal\"]')");
    await app.click('[data-testid="settings-close"]');

    await app.click('[data-testid="window-minimize"]');
    await app.click('[data-testid="window-maximize"]');
    await app.waitFor("return (window.__hostCalls || []).includes('plugin:window|toggle_maximize')");
    assert.ok((await hostCalls(app)).includes("plugin:window|minimize"));
    await app.execute("window.__stowmarkTest.shell.appWindow.show()");
    assert.equal(await app.execute("return document.querySelector('[data-testid=\"window-bar\"]').dataset.style"), "gnome");
    assert.equal(await app.execute("return document.querySelector('[data-testid=\"window-bar\"]').getBoundingClientRect().height"), 40);
  });

  it("takes the theme from local storage, dark by default", async () => {
    await openPage(app, "/");
    await app.execute("localStorage.removeItem('theme')");
    await openPage(app, "/");
    assert.equal(await app.execute("return document.documentElement.className"), "dark");
    await app.execute("localStorage.setItem('theme', 'light')");
    await openPage(app, "/");
    assert.equal(await app.execute("return document.documentElement.className"), "light");
    assert.equal(await app.execute("return document.documentElement.style.colorScheme"), "light");
    await app.execute("localStorage.removeItem('theme')");
  });

  it("switching the language changes the texts everywhere", async () => {
    await openPage(app, "/");
    await app.click('[data-testid="menu-app"]');
    await app.click('[data-testid="menu-item-settings"]');
    await app.waitFor("return !!document.querySelector('[data-testid=\"settings-language\"]')");
    await sleep(400);
    await app.screenshot(join(ARTIFACTS, "ui-shell-settings.png"));

    const texts = () =>
      app.execute(`const q = (s) => document.querySelector(s)?.innerText.trim();
        return { start: q('[data-testid="home-start"]'), file: q('[data-testid="menu-file"]'),
                 tab: q('[data-testid="settings-tab-general"]'), import: q('[data-testid="home-import"]') };`);
    const english = await texts();
    assert.equal(english.file, "File");

    for (const [code, file] of [["es", "Archivo"], ["fr", "Fichier"]]) {
      await chooseOption(app, '[data-testid="settings-language"]', code);
      await app.waitFor("return document.querySelector('[data-testid=\"menu-file\"]').innerText.trim() === arguments[0]", {}, file);
      const now = await texts();
      // "General" is spelled alike in English and Spanish, so the tab is not compared.
      for (const key of ["start", "import"]) assert.notEqual(now[key], english[key], `${code}: ${key} changed`);
    }
    // The choice is saved: a new page load keeps French.
    await sleep(800);
    await openPage(app, "/");
    assert.equal((await app.text('[data-testid="menu-file"]')).trim(), "Fichier");
    await app.click('[data-testid="tile-world"]');
    await app.click('[data-testid="home-start"]');
    await waitForPath(app, "/project/art/");
    assert.equal((await app.text('[data-testid="step-title"]')).toUpperCase(), "VISUELS");
    // Back to English for whatever runs next.
    await app.execute("window.__stowmarkTest.store.useAppStore.getState().changeLanguage('en')");
  });
});

/** Presses Return in the app's modal GTK dialog (found by its transient-for hint) via XTest. */
function answerNativeDialog() {
  const script = `
import ctypes, ctypes.util, sys
x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
xt = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]; x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]; x.XKeysymToKeycode.restype = ctypes.c_ubyte
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]; x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(d)
r = ctypes.c_ulong(); p = ctypes.c_ulong(); kids = ctypes.POINTER(ctypes.c_ulong)(); n = ctypes.c_uint()
x.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n))
found = None
for i in range(n.value):
    owner = ctypes.c_ulong()
    if x.XGetTransientForHint(d, kids[i], ctypes.byref(owner)) and owner.value:
        found = kids[i]
if not found: sys.exit(3)
x.XSetInputFocus(d, found, 1, 0); x.XSync(d, 0)
code = x.XKeysymToKeycode(d, 0xff0d)
xt.XTestFakeKeyEvent(d, code, 1, 0); xt.XTestFakeKeyEvent(d, code, 0, 0); x.XFlush(d); x.XSync(d, 0)
`;
  execFileSync("python3", ["-c", script], { stdio: "inherit" });
}

async function waitForExit(app, timeout = 10000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (app.pid === undefined) return true;
    await sleep(200);
  }
  return false;
}

describe("closing the window", () => {
  it("closes at once without a project", async () => {
    const app = await launchApp();
    try {
      await openPage(app, "/");
      const pid = app.pid;
      assert.ok(pid, "the app runs");
      // The window goes away while the driver waits for the click's answer.
      await app.click('[data-testid="window-close"]').catch(() => {});
      assert.equal(await waitForExit(app), true, "the app exited");
    } finally {
      await app.close();
    }
  });

  it("asks first with a project, saves it and closes", async () => {
    const app = await launchApp();
    try {
      await openPage(app, "/");
      await app.click('[data-testid="tile-skin"]');
      await waitForPackType(app, "skin");
      const uuid = await app.execute("return window.__stowmarkTest.store.useAppStore.getState().project.uuid");
      await app.click('[data-testid="window-close"]');
      await sleep(1500);
      assert.ok(app.pid, "the confirmation keeps the app open");
      answerNativeDialog();
      assert.equal(await waitForExit(app), true, "the app exited after the confirmation");
      assert.ok(existsSync(join(app.dataDir, "Projects", uuid, "project.json")), "the project was saved first");
    } finally {
      await app.close();
    }
  });
});
