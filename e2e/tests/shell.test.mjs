// The shell core in the real app: window geometry, embedded routes, the invoke channel,
// menu events and navigation lock-down.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launchApp, ORIGIN } from "../lib/app.mjs";

const ROUTES = [
  "/",
  "/project/art/",
  "/project/skin-pack/",
  "/project/world/",
  "/project/dynamic/",
  "/project/texture-pack/",
  "/project/addon/",
  "/project/package/",
];

let app;
before(async () => {
  app = await launchApp();
  await app.open("/");
});
after(async () => {
  await app?.close();
});

test("the window opens at 1280 x 800 and refuses to shrink", async () => {
  const rect = await app.windowRect();
  assert.equal(rect.width, 1280);
  assert.equal(rect.height, 800);
  await app.setWindowRect({ width: 900, height: 600 }).catch(() => {});
  const after = await app.windowRect();
  assert.ok(after.width >= 1280 && after.height >= 800, JSON.stringify(after));
});

test("every route loads the page, unknown paths get the not-found page", async () => {
  for (const route of ROUTES) {
    await app.open(route);
    const state = await app.waitFor(
      "return document.getElementById('root')?.childElementCount > 0 && " +
        "{ bridge: !!window.__STOWMARK__, title: document.title }",
    );
    assert.equal(state.bridge, true, `bridge missing on ${route}`);
    assert.notEqual(state.title, "Not found", route);
    // The host serves the start page itself for the route (the page may then redirect).
    const served = await app.executeAsync(
      "const r = await fetch(arguments[0]); return { status: r.status, page: (await r.text()).includes('id=\"root\"') };",
      route,
    );
    assert.deepEqual(served, { status: 200, page: true }, route);
  }
  await app.open("/no/such/page");
  assert.equal(await app.execute("return document.title"), "Not found");
  await app.open("/missing.js");
  assert.equal(await app.execute("return document.title"), "Not found");
});

test("invoke answers commands and rejects bad arguments, unknown names and unlisted operations", async () => {
  await app.open("/");
  const result = await app.executeAsync(`
    const shell = window.__stowmarkTest.shell;
    const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: e }));
    return {
      uuid: await shell.invoke("get_session_uuid"),
      badArgs: await settle(shell.invoke("decompress_zip_file", { filePath: "a.zip", fileTargetPath: "x" })),
      unknown: await settle(shell.invoke("no_such_command")),
      notAllowed: await settle(shell.invoke("plugin:shell|execute", { program: "sh" })),
      front: await shell.invoke("bring_to_front"),
    };
  `);
  assert.match(result.uuid, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  // The answer names the folder of the host's session file.
  const session = JSON.parse(readFileSync(join(app.dataDir, "Sessions", result.uuid, "session.json"), "utf8"));
  assert.equal(session.uuid, result.uuid);
  assert.match(result.badArgs.err, /^invalid args `deleteFile` for command `decompress_zip_file`: /);
  assert.ok(typeof result.unknown.err === "string" && result.unknown.err.includes("no_such_command"));
  assert.ok(typeof result.notAllowed.err === "string" && result.notAllowed.err.includes("not allowed"));
  assert.equal(result.front, null);
});

test("the channel refuses calls without the page's token", async () => {
  const status = await app.executeAsync(`
    const r = await fetch("/__ipc/get_session_uuid", { method: "POST", body: "{}" });
    return r.status;
  `);
  assert.equal(status, 403);
});

test("a menu accelerator reaches the page as menu-action", async () => {
  await app.open("/");
  await app.executeAsync(`
    window.__menuEvents = [];
    await window.__stowmarkTest.shell.listen("menu-action", (e) => window.__menuEvents.push(e.payload));
  `);
  const wid = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Stowmark By Larkspan"]).toString().trim().split("\n")[0];
  // No window manager runs under Xvfb: give the window the input focus, then type.
  execFileSync("xdotool", ["windowfocus", "--sync", wid]);
  for (const key of ["ctrl+comma", "ctrl+s", "ctrl+shift+i"]) {
    execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  }
  const events = await app.waitFor("return window.__menuEvents.length >= 3 && window.__menuEvents");
  assert.deepEqual(events, ["settings", "save_file", "open_project_folder"]);
});

test("a plain external link does not navigate the main view", async () => {
  await app.open("/");
  await app.execute(`
    const a = document.createElement("a");
    a.id = "external"; a.href = "https://example.com/"; a.textContent = "external";
    document.body.prepend(a);
  `);
  await app.click("#external");
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await app.url(), ORIGIN + "/");
  const opened = await app.execute("return window.open('https://example.com/') === null");
  assert.equal(opened, true);
});
