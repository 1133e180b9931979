// The shell services through the page's bridge in the real app: files, folder listings, the
// file-system scope, the asset scheme, the save dialog driven from the keyboard, the host-side
// fetch and local storage across a restart.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdirSync, readFileSync, writeFileSync, symlinkSync, mkdtempSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { launchApp, makeDataHome } from "../lib/app.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's answer to a call that is expected to be refused: the rejection text.
const SETTLE = "const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e) }));";

let server;
let serverHits = [];
let app;

before(async () => {
  server = createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      serverHits.push({ method: req.method, url: req.url, body, probe: req.headers["x-probe"] });
      res.writeHead(201, { "Content-Type": "application/json", "X-Reply": "yes" });
      res.end(JSON.stringify({ seen: req.url }));
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  app = await launchApp({ env: { STOWMARK_API_URL: `http://127.0.0.1:${port}` } });
  await app.open("/");
  await app.waitFor("return !!window.__stowmarkTest?.shell");
});

after(async () => {
  await app?.close();
  server?.close();
});

test("a few MB written through the bridge read back byte for byte", async () => {
  const result = await app.executeAsync(`
    const { fs, path } = window.__stowmarkTest.shell;
    const bytes = new Uint8Array(3 * 1024 * 1024 + 7);
    let x = 12345;
    for (let i = 0; i < bytes.length; i++) { x = (x * 1103515245 + 12345) >>> 0; bytes[i] = x >>> 24; }
    const dir = path.join(await path.appDataDir(), "Projects", "e2e");
    await fs.mkdir(dir, { recursive: true });
    const file = path.join(dir, "blob.bin");
    await fs.writeFile(file, bytes);
    const back = await fs.readFile(file);
    let same = back.length === bytes.length;
    for (let i = 0; same && i < bytes.length; i++) same = back[i] === bytes[i];
    const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)))
      .map((b) => b.toString(16).padStart(2, "0")).join("");

    // Pieces through a write handle land in order.
    const handle = await fs.create(path.join(dir, "pieces.bin"));
    for (let i = 0; i < 4; i++) await handle.write(bytes.subarray(i * 1000, (i + 1) * 1000));
    await handle.close();
    return { file, same, length: back.length, digest };
  `);
  assert.equal(result.same, true);
  assert.equal(result.length, 3 * 1024 * 1024 + 7);
  const onDisk = readFileSync(result.file);
  assert.equal(createHash("sha256").update(onDisk).digest("hex"), result.digest);
  const pieces = readFileSync(join(app.dataDir, "Projects", "e2e", "pieces.bin"));
  assert.deepEqual(pieces, onDisk.subarray(0, 4000));
});

test("a folder is listed recursively in one call, symlinked folders not followed, and its files alone", async () => {
  const root = join(app.dataDir, "Projects", "tree");
  mkdirSync(join(root, "behavior_packs", "bp", "scripts"), { recursive: true });
  writeFileSync(join(root, "behavior_packs", "bp", "manifest.json"), "{}");
  writeFileSync(join(root, "behavior_packs", "bp", "scripts", "main.js"), "//");
  writeFileSync(join(root, "levelname.txt"), "World");
  symlinkSync("/etc", join(root, "etc-link"));
  const entries = await app.executeAsync(
    `return await window.__stowmarkTest.shell.fs.readDirRecursive(arguments[0]);`,
    root,
  );
  assert.deepEqual(
    entries.map((e) => [e.path, e.isDirectory, e.isSymlink]),
    [
      ["behavior_packs", true, false],
      ["behavior_packs/bp", true, false],
      ["behavior_packs/bp/manifest.json", false, false],
      ["behavior_packs/bp/scripts", true, false],
      ["behavior_packs/bp/scripts/main.js", false, false],
      ["etc-link", false, true],
      ["levelname.txt", false, false],
    ],
  );
  assert.equal(entries.find((e) => e.path === "levelname.txt").size, 5);
  // What an import asks for: the files alone, in the same order.
  const files = await app.executeAsync(`return await window.__stowmarkTest.shell.fs.readDirFiles(arguments[0]);`, root);
  assert.deepEqual(files, ["behavior_packs/bp/manifest.json", "behavior_packs/bp/scripts/main.js", "levelname.txt"]);
});

test("paths outside the scope are refused, however they are spelled", async () => {
  mkdirSync(`${app.dataDir}-evil`, { recursive: true });
  writeFileSync(`${app.dataDir}-evil/x.txt`, "evil");
  symlinkSync("/etc", join(app.dataDir, "escape"));
  const result = await app.executeAsync(
    `${SETTLE}
    const { fs } = window.__stowmarkTest.shell;
    const [data] = arguments;
    return {
      passwd: await settle(fs.readTextFile("/etc/passwd")),
      dotdot: await settle(fs.readTextFile(data + "/../../../../etc/passwd")),
      evil: await settle(fs.readTextFile(data + "-evil/x.txt")),
      link: await settle(fs.readTextFile(data + "/escape/passwd")),
      relative: await settle(fs.readTextFile("../x", { baseDir: "AppData" })),
      write: await settle(fs.writeTextFile("/tmp/stowmark-should-not-exist.txt", "x")),
      inside: await settle(fs.writeTextFile("settings-probe.json", "{}", { baseDir: "AppData" })),
    };`,
    app.dataDir,
  );
  for (const key of ["passwd", "dotdot", "evil", "link", "relative", "write"]) {
    assert.match(result[key].err ?? "", /not allowed by the file-system scope/, key);
  }
  assert.match(result.passwd.err, /\/etc\/passwd/);
  assert.deepEqual(result.inside, { ok: null });
  assert.equal(existsSync("/tmp/stowmark-should-not-exist.txt"), false);
});

test("the asset scheme serves images from the data folder to a canvas and nothing else", async () => {
  const png = new PNG({ width: 4, height: 2 });
  for (let i = 0; i < png.data.length; i += 4) png.data.set([200, 30, 60, 255], i);
  const image = join(app.dataDir, "Projects", "e2e", "icon.png");
  mkdirSync(join(app.dataDir, "Projects", "e2e"), { recursive: true });
  writeFileSync(image, PNG.sync.write(png));
  const result = await app.executeAsync(
    `const { convertFileSrc } = window.__stowmarkTest.shell;
    const [image, data] = arguments;
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.src = convertFileSrc(image);
    await new Promise((resolve, reject) => { img.onload = resolve; img.onerror = () => reject("image failed"); });
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
    const ctx = canvas.getContext("2d");
    ctx.drawImage(img, 0, 0);
    const pixel = Array.from(ctx.getImageData(1, 1, 1, 1).data);
    canvas.toDataURL();  // throws when the canvas is tainted
    const status = async (p) => (await fetch(convertFileSrc(p))).status;
    const response = await fetch(convertFileSrc(image));
    return {
      size: [img.naturalWidth, img.naturalHeight], pixel,
      type: response.headers.get("content-type"),
      outside: await status("/etc/passwd"),
      dotdot: await status(data + "/../../../../etc/passwd"),
      link: await status(data + "/escape/passwd"),
      missing: await status(data + "/Projects/nope.png"),
    };`,
    image,
    app.dataDir,
  );
  assert.deepEqual(result.size, [4, 2]);
  assert.deepEqual(result.pixel, [200, 30, 60, 255]);
  assert.equal(result.type, "image/png");
  assert.equal(result.outside, 403);
  assert.equal(result.dotdot, 403);
  assert.equal(result.link, 403);
  assert.equal(result.missing, 404);
});

test("the save dialog, driven from the keyboard, returns the typed path and grants it", async () => {
  const folder = mkdtempSync(join(tmpdir(), "stowmark-save-"));
  const target = join(folder, "My Pack.zip");
  await app.execute(`
    const { dialog } = window.__stowmarkTest.shell;
    window.__saveResult = undefined;
    dialog.save({ title: "Stowmark save test", defaultPath: "/tmp/Proposed.zip",
                  filters: [{ name: "Zip File", extensions: ["zip"] }] })
      .then((v) => (window.__saveResult = { ok: v }), (e) => (window.__saveResult = { err: String(e) }));
  `);
  const env = { ...process.env };
  const id = execFileSync("xdotool", ["search", "--sync", "--name", "Stowmark save test"], { env, timeout: 15000 })
    .toString()
    .trim()
    .split("\n")[0];
  execFileSync("xdotool", ["windowfocus", "--sync", id], { env });
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"], { env });
  execFileSync("xdotool", ["type", "--delay", "20", target], { env });
  await sleep(200);
  execFileSync("xdotool", ["key", "Return"], { env });
  const answer = await app.waitFor("return window.__saveResult", { timeout: 15000 });
  assert.deepEqual(answer, { ok: target });

  // The chosen archive path may be written; its neighbours stay out of reach.
  const writes = await app.executeAsync(
    `${SETTLE}
    const { fs } = window.__stowmarkTest.shell;
    const [target, other] = arguments;
    return {
      target: await settle(fs.writeFile(target, new Uint8Array([80, 75, 5, 6]))),
      other: await settle(fs.writeFile(other, new Uint8Array([1]))),
    };`,
    target,
    join(folder, "other.zip"),
  );
  assert.deepEqual(writes.target, { ok: null });
  assert.match(writes.other.err, /not allowed by the file-system scope/);
  assert.deepEqual([...readFileSync(target)], [80, 75, 5, 6]);
});

test("the host fetch reaches the configured API server and nothing else", async () => {
  const { port } = server.address();
  serverHits = [];
  const result = await app.executeAsync(
    `${SETTLE}
    const { httpFetch } = window.__stowmarkTest.shell;
    const [base, other] = arguments;
    return {
      hit: await settle(httpFetch({ method: "POST", url: base + "/analytics", body: "{\\"a\\":1}",
                                    headers: { "Content-Type": "application/json", "X-Probe": "p" } })),
      otherPort: await settle(httpFetch({ url: other + "/analytics" })),
      lookalike: await settle(httpFetch({ url: base + "1/analytics" })),
      outside: await settle(httpFetch({ url: "https://example.com/" })),
    };`,
    `http://127.0.0.1:${port}`,
    `http://127.0.0.1:${port + 1}`,
  );
  assert.equal(result.hit.ok?.status, 201, JSON.stringify(result.hit));
  assert.equal(result.hit.ok.headers["x-reply"], "yes");
  assert.deepEqual(JSON.parse(result.hit.ok.body), { seen: "/analytics" });
  assert.deepEqual(serverHits, [{ method: "POST", url: "/analytics", body: '{"a":1}', probe: "p" }]);
  for (const key of ["otherPort", "lookalike", "outside"]) {
    assert.match(result[key].err ?? "", /is not allowed/, key);
  }
});

test("path, os and app information", async () => {
  const info = await app.executeAsync(`
    const { path, os, app } = window.__stowmarkTest.shell;
    return {
      appData: await path.appDataDir(), local: await path.appLocalDataDir(), log: await path.appLogDir(),
      platform: await os.platform(), family: await os.family(), exe: await os.exeExtension(),
      name: await app.getName(), version: await app.getVersion(), id: await app.getIdentifier(),
    };`);
  assert.deepEqual(info, {
    appData: app.dataDir,
    local: app.dataDir,
    log: join(app.dataDir, "logs"),
    platform: "linux",
    family: "unix",
    exe: "",
    name: "Stowmark By Larkspan",
    version: "1.0.8",
    id: "StowmarkByLarkspan",
  });
});

test("size changes of the window reach the page", async () => {
  await app.executeAsync(`
    window.__sizes = [];
    await window.__stowmarkTest.shell.appWindow.onResized((size) => window.__sizes.push(size));`);
  await app.setWindowRect({ width: 1400, height: 900 });
  const sizes = await app.waitFor(
    "return window.__sizes.some((s) => s.width === 1400 && s.height === 900) && window.__sizes",
  );
  assert.ok(sizes.length >= 1);
});

test("the page can end the process", async () => {
  const doomed = await launchApp();
  try {
    await doomed.open("/");
    const pid = doomed.pid;
    assert.ok(pid > 0);
    // Exit after the script has answered, so the driver gets its reply first.
    await doomed.execute("setTimeout(() => window.__stowmarkTest.shell.process.exit(0), 200); return null;");
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline && existsSync(`/proc/${pid}`)) await sleep(100);
    assert.equal(existsSync(`/proc/${pid}`), false, "the app process is still running");
  } finally {
    await doomed.close();
  }
});

test("local storage survives a restart", async () => {
  const dataDir = makeDataHome();
  const first = await launchApp({ dataDir });
  try {
    await first.open("/");
    await first.execute("localStorage.setItem('e2e-probe', 'kept across runs')");
  } finally {
    await first.close();
  }
  const second = await launchApp({ dataDir });
  try {
    await second.open("/");
    assert.equal(await second.execute("return localStorage.getItem('e2e-probe')"), "kept across runs");
  } finally {
    await second.close();
  }
});
