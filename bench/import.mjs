// Benchmarks the import of a big world through the real app, against the command-line engine
// doing the same heavy work alone:
//   archive import  whole import of a ".mcworld" (dialog -> analysis -> readers -> pack
//                   archives -> extraction -> arts -> save)  vs  stowmark extract   goal <= 1.5x
//   analysis        analyzePackFile on the archive alone                             goal < 1 s
//   memory          growth of the web process's resident memory during an import     goal <= 100 MB
//   folder import   the same world as a folder                  vs  stowmark copy    goal <= 1.5x
//   packaging       the store's packaging of the imported world  vs  stowmark pack   goal <= 1.5x
//   with a look     both imports again, Import pressed 2 s after the source was chosen, that
//                   look left out; and the import from the Import button alone (no goal)
// One launch of the app under WebKitWebDriver; the open and save dialogs are the real GTK
// choosers, answered by typing the path. The imports run with the import dialog open over the
// home page, as a user's do, so its busy marks and progress bar are drawn and counted. Times
// come from the page (performance.now), and the time a dialog stayed open is taken out of the
// compared figure, since the command line has none. The command line runs after the app has
// closed, alone on the machine. Prints a table with the goals and appends it to the bench log; never fails on a time,
// only on a broken result or a missing tool.
//
// Run through bench/import.sh, which makes the display, the D-Bus session and the tree.
// environment: STOWMARK_EXE, STOWMARK_CLI, STOWMARK_BENCH_DIR, STOWMARK_BENCH_RUNS
import { execFileSync, spawnSync } from "node:child_process";
import {
  appendFileSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { launchApp } from "../e2e/lib/app.mjs";
import { dialogWindow, listFiles } from "../e2e/lib/packaging.mjs";

const work = process.env.STOWMARK_BENCH_DIR ?? "/tmp/stowmark-bench";
const cli = process.env.STOWMARK_CLI;
const runs = Number(process.env.STOWMARK_BENCH_RUNS ?? 3);
const tree = join(work, "tree");
const worldFolder = join(work, "world-folder");
const worldArchive = join(work, "world.mcworld");
const appPackage = join(work, "app-package.zip");
const cliPackage = join(work, "cli-package.zip");
const cliExtract = join(work, "cli-extract");
const packedCopy = join(work, "packed-copy");
const cliCopy = join(work, "cli-copy");
const dataHome = join(work, "app-data");
const log = join(work, "bench.log");
const FIXTURE_WORLD = new URL("../testdata/fixtures/world-template-folder/aop_mobwt/", import.meta.url).pathname;

// How long the runs with a look at the import dialog wait before Import is pressed.
const LOOK_MS = 2000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const say = (line = "") => {
  console.log(line);
  appendFileSync(log, `${line}\n`);
};
const note = (line) => appendFileSync(log, `${line}\n`);
const problems = [];
const problem = (text) => {
  problems.push(text);
  say(`  FAILED: ${text}`);
};

if (!cli || !existsSync(cli)) throw new Error("bench: STOWMARK_CLI must name the stowmark-cli program");
if (!existsSync(join(tree, "db"))) throw new Error(`bench: no generated tree in ${tree} (run bench/import.sh)`);

// ----- the world: the generated tree shaped as a world export ---------------------------------

const BP_COUNT = 8;
const uuid = (n) => `5e1f0a00-0000-4000-8000-${String(n).padStart(12, "0")}`;
const asJson = (value) => `${JSON.stringify(value, null, 4)}\n`;
const packManifest = (index, type) => ({
  format_version: 2,
  header: { name: "pack.name", description: "pack.description", uuid: uuid(100 + index), version: [1, 0, 0], min_engine_version: [1, 20, 0] },
  modules: [{ type, uuid: uuid(200 + index), version: [1, 0, 0] }],
});

/**
 * A world folder holding the tree's files (hard links: no copy, and the tree stays untouched),
 * without the shared fixtures (other packs, which a world export does not hold), plus what an
 * export of the game adds: the world's manifest, texts and icon, each pack's manifest and icon,
 * and the lists of the world's packs.
 */
function shapeWorld() {
  rmSync(worldFolder, { recursive: true, force: true });
  mkdirSync(worldFolder, { recursive: true });
  for (const name of readdirSync(tree)) {
    if (name !== "fixtures") execFileSync("cp", ["-al", join(tree, name), worldFolder]);
  }
  const put = (path, text) => {
    mkdirSync(join(worldFolder, path, ".."), { recursive: true });
    writeFileSync(join(worldFolder, path), text);
  };
  put("manifest.json", asJson({
    format_version: 2,
    header: { name: "pack.name", description: "pack.description", uuid: uuid(1), version: [1, 0, 0], base_game_version: [1, 21, 0], lock_template_options: false },
    modules: [{ type: "world_template", uuid: uuid(2), version: [1, 0, 0] }],
  }));
  put("texts/en_US.lang", "pack.name=Benchmark World\npack.description=A generated world for the import benchmark\n");
  put("texts/languages.json", asJson(["en_US"]));
  copyFileSync(join(FIXTURE_WORLD, "world_icon.jpeg"), join(worldFolder, "world_icon.jpeg"));
  const behavior = [];
  const resource = [];
  for (let i = 0; i < BP_COUNT; i++) {
    const bp = packManifest(i, "data");
    const rp = packManifest(BP_COUNT + i, "resources");
    put(`behavior_packs/bench_bp_${i}/manifest.json`, asJson(bp));
    put(`resource_packs/bench_rp_${i}/manifest.json`, asJson(rp));
    const icon = join(worldFolder, `resource_packs/bench_rp_${i}/textures/entity/texture_0.png`);
    copyFileSync(icon, join(worldFolder, `behavior_packs/bench_bp_${i}/pack_icon.png`));
    copyFileSync(icon, join(worldFolder, `resource_packs/bench_rp_${i}/pack_icon.png`));
    behavior.push({ pack_id: bp.header.uuid, version: bp.header.version });
    resource.push({ pack_id: rp.header.uuid, version: rp.header.version });
  }
  put("world_behavior_packs.json", asJson(behavior));
  put("world_resource_packs.json", asJson(resource));
}

// ----- measuring ------------------------------------------------------------------------------

/** Runs the command-line program; its time in seconds (the writes of earlier steps flushed first). */
function timedCli(args) {
  execFileSync("sync");
  const started = process.hrtime.bigint();
  const run = spawnSync(cli, args, { stdio: ["ignore", "pipe", "pipe"] });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  note(`$ stowmark ${args.join(" ")}\n${run.stdout}${run.stderr}exit ${run.status} after ${seconds.toFixed(2)} s`);
  if (run.status !== 0) problem(`stowmark ${args[0]} exited with ${run.status}`);
  return seconds;
}

/** Every process below `pid`, depth first. */
function descendants(pid) {
  const found = [];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return found;
  }
  for (const task of tasks) {
    let children = "";
    try {
      children = readFileSync(`/proc/${pid}/task/${task}/children`, "utf8");
    } catch {
      continue;
    }
    for (const child of children.split(" ").filter(Boolean).map(Number)) found.push(child, ...descendants(child));
  }
  return found;
}

const commandName = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
};

/** The app's web content processes (the name is cut to 15 characters in /proc). */
const webProcesses = (appPid) => descendants(appPid).filter((pid) => commandName(pid).startsWith("WebKitWebProces"));

function rssKiB(pid) {
  try {
    const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/** CPU seconds (user and system) `pid` has used so far, its threads included. */
function cpuSeconds(pid) {
  try {
    // The fields after the command name, which is in parentheses and may hold blanks and ")".
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(fields[11]) + Number(fields[12])) / 100; // utime, stime in clock ticks (USER_HZ 100)
  } catch {
    return 0;
  }
}

/** CPU seconds per thread name (digits dropped: "llvmpipe-0" counts as "llvmpipe-") of `pids`. */
function cpuByThread(pids) {
  const byName = {};
  for (const pid of pids) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      const name = commandName(`${pid}/task/${task}`).replace(/\d+$/, "");
      byName[name] = (byName[name] ?? 0) + cpuSeconds(`${pid}/task/${task}`);
    }
  }
  return byName;
}

/** Samples the summed resident memory of `pids` every 50 ms until stopped. */
function memorySampler(pids) {
  const total = () => pids.reduce((sum, pid) => sum + rssKiB(pid), 0);
  const before = total();
  let peak = before;
  let peakAt = Date.now();
  let samples = 1;
  const take = () => {
    const now = total();
    if (now > peak) [peak, peakAt] = [now, Date.now()];
  };
  const timer = setInterval(() => {
    samples += 1;
    take();
  }, 50);
  return {
    stop() {
      clearInterval(timer);
      take();
      return { beforeKiB: before, peakKiB: peak, peakAt, growthMB: ((peak - before) * 1024) / 1e6, samples };
    },
  };
}

/** Files and bytes below `folder`. */
function treeSize(folder) {
  const files = listFiles(folder);
  const bytes = files.reduce((sum, file) => sum + statSync(join(folder, file)).size, 0);
  return { files, bytes };
}

// ----- the app --------------------------------------------------------------------------------

/**
 * Wraps the page's host backend: every call is counted and timed per command, and each dialog
 * notes when it was asked and answered, so the time spent in a dialog can be taken out.
 */
const INSTRUMENT = `
  const { shell } = window.__stowmarkTest;
  shell.shellConfig(); // the backend is made on first use
  const real = shell.setShellBackend(null);
  window.__benchDialogs = [];
  window.__benchCalls = {};
  const timed = (cmd, call) => {
    const started = performance.now();
    const entry = (window.__benchCalls[cmd] ??= { calls: 0, ms: 0, first: started, last: started, spans: [] });
    const isDialog = cmd === "plugin:dialog|open" || cmd === "plugin:dialog|save";
    const dialog = isDialog ? { cmd, asked: started, answered: null, answer: undefined } : null;
    if (dialog) window.__benchDialogs.push(dialog);
    const done = (value) => {
      const now = performance.now();
      entry.calls += 1;
      entry.ms += now - started;
      entry.last = now;
      entry.spans.push([started, now]);
      if (dialog) Object.assign(dialog, { answered: now, answer: value });
    };
    return call().then((value) => (done(value), value), (err) => { done(undefined); throw err; });
  };
  shell.setShellBackend({
    invoke: (cmd, args) => timed(cmd, () => real.invoke(cmd, args)),
    invokeBinary: (cmd, args, body) => timed(cmd, () => real.invokeBinary(cmd, args, body)),
    listen: real.listen.bind(real),
    emit: real.emit.bind(real),
    convertFileSrc: real.convertFileSrc.bind(real),
    config: real.config.bind(real),
  });`;

/** Starts `body` (an async function body) in the page without waiting; its result lands in window.__benchRun. */
const startInPage = (app, body, ...args) =>
  app.execute(
    `window.__benchRun = null;
     window.__benchCalls = {};
     const args = arguments;
     (async () => { ${body} })().then(
       (value) => (window.__benchRun = { done: true, value }),
       (err) => (window.__benchRun = { done: true, error: String(err && err.stack ? err + "\\n" + err.stack : err) }));`,
    ...args,
  );

/**
 * Waits for the page's result; generous, since a slow import is a figure, not a failure. The
 * result comes as JSON text, and a look that fails while the page is busy is taken again.
 */
async function pageResult(app, timeoutMs = 3 * 60 * 60 * 1000) {
  const deadline = Date.now() + timeoutMs;
  let failedLooks = 0;
  for (;;) {
    let text = null;
    try {
      text = await app.execute("return window.__benchRun ? JSON.stringify(window.__benchRun) : null;");
      failedLooks = 0;
    } catch (err) {
      note(`  a look at the page failed: ${err.message}`);
      if (++failedLooks >= 20) throw err;
    }
    if (text) {
      const run = JSON.parse(text);
      if (run.error) throw new Error(`page script failed: ${run.error}`);
      return run.value;
    }
    if (Date.now() > deadline) throw new Error("the page gave no result in time");
    await sleep(250);
  }
}

/**
 * Answers the dialog the page just opened with `path`, typed the way a person would: in an
 * open dialog Alt+Home first (a chooser showing "Recent" cannot pick a folder) and Ctrl+L for
 * the location field; in a save dialog the name field; then the path, Delete to drop the
 * completion the chooser offers inline (a folder's "/", which would enter the folder), Return.
 * A key sent before the chooser is ready is lost, so the path is typed again until the page
 * has an answer.
 */
async function answerDialog(app, path, { save }) {
  const id = await dialogWindow();
  for (let attempt = 0; attempt < 5; attempt++) {
    try {
      execFileSync("xdotool", ["windowfocus", "--sync", id]);
      await sleep(300);
      if (!save) {
        execFileSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
        await sleep(300);
        execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
      }
      execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
      execFileSync("xdotool", ["type", "--delay", "10", path]);
      // The chooser completes the typed path a moment later; Delete must come after that.
      await sleep(800);
      execFileSync("xdotool", ["key", "--clearmodifiers", "Delete"]);
      execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
    } catch {
      /* the dialog closed meanwhile */
    }
    const deadline = Date.now() + 5000;
    while (Date.now() < deadline) {
      const dialog = await app.execute("const d = window.__benchDialogs; return d.length ? d[d.length - 1] : null;");
      if (dialog?.answered !== null && dialog?.answered !== undefined) {
        if (dialog.answer !== path) throw new Error(`the dialog answered ${JSON.stringify(dialog.answer)}, not ${path}`);
        return;
      }
      await sleep(100);
    }
  }
  throw new Error(`the dialog did not answer ${path}`);
}

/** One import through the store, as the import screen runs it; its timestamps and outcome. */
const IMPORT = `
  const [isFolder, lookMs] = args;
  const app = () => window.__stowmarkTest.store.useAppStore.getState();
  const t0 = performance.now();
  const opened = await app().openFileOrFolder("NORMAL", isFolder);
  const t1 = performance.now();
  const dialog = window.__benchDialogs[window.__benchDialogs.length - 1] ?? null;
  if (!opened) return { opened, t0, t1, dialog, calls: window.__benchCalls };
  // A user who reads the import dialog's flags before pressing Import.
  if (lookMs > 0) await new Promise((resolve) => setTimeout(resolve, lookMs));
  const pressed = performance.now();
  const outcome = await app().importPack("NORMAL");
  const t2 = performance.now();
  const project = app().project;
  return {
    opened, t0, t1, pressed, t2, dialog, calls: window.__benchCalls, timeOrigin: performance.timeOrigin,
    error: outcome.error, packType: project?.packType ?? null, uuid: project?.uuid ?? null,
    packArchives: project ? [project.worldPack?.world, project.worldPack?.behaviorPack, project.worldPack?.resourcePack]
      .map((record) => record?.packArchivePath ?? null) : [],
    texts: project ? [project.worldPack?.world, project.worldPack?.behaviorPack, project.worldPack?.resourcePack]
      .map((record) => record?.texts?.length ?? 0) : [],
  };`;

/** Shows `route` the way the app's own links do (no reload: the page keeps its state). */
async function showRoute(app, route, ready) {
  await app.execute("history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));", route);
  await app.settled(ready);
}

async function importThroughApp(app, source, isFolder, lookMs = 0) {
  const pids = webProcesses(app.pid);
  if (pids.length === 0) problem("no WebKitWebProcess found below the app's process");
  // A user imports from the import dialog, which stays open over the home page throughout; the
  // run drives the store's actions behind it, as the dialog's buttons do.
  await app.click('[data-testid="home-import"]');
  await app.settled('[data-testid="import-open-file"]');
  execFileSync("sync");
  const sampler = memorySampler(pids);
  await startInPage(app, IMPORT, isFolder, lookMs);
  await answerDialog(app, source, { save: false });
  // CPU from when the dialog's answer was seen (within 0.1 s of it): the import's own work.
  const hostBefore = cpuSeconds(app.pid);
  const threadsBefore = cpuByThread(pids);
  const result = await pageResult(app);
  const memory = sampler.stop();
  await app.click('[data-testid="import-close"]');
  // The web process's time is its threads' time.
  const threadTimes = Object.entries(cpuByThread(pids)).map(([name, seconds]) => [name, seconds - (threadsBefore[name] ?? 0)]);
  const cpu = {
    host: cpuSeconds(app.pid) - hostBefore,
    web: threadTimes.reduce((sum, [, seconds]) => sum + seconds, 0),
    webThreads: threadTimes.filter(([, seconds]) => seconds >= 0.05).sort((a, b) => b[1] - a[1]),
  };
  memory.processes = pids.length;
  if (!result.opened) throw new Error(`the app found no pack in ${source}`);
  if (result.error) throw new Error(`the import of ${source} failed: ${result.error.message}`);
  const afterDialog = (result.t2 - result.dialog.answered) / 1000;
  return {
    ...result,
    memory,
    cpu,
    whole: (result.t2 - result.t0) / 1000,
    afterDialog,
    // The import dialog's look left out as the open dialog's is, and the import from its button.
    withoutLook: afterDialog - (result.pressed - result.t1) / 1000,
    fromButton: (result.t2 - result.pressed) / 1000,
    analysisInFlow: (result.t1 - result.dialog.answered) / 1000,
    dialogSeconds: (result.dialog.answered - result.dialog.asked) / 1000,
  };
}

/** The project's "out" folder, where the import put the world. */
const outFolder = (app, projectUuid) => join(app.dataDir, "Projects", projectUuid, "out");

/** Every file of the world is in `folder`, with the same size. */
function checkImported(world, folder, what) {
  if (!existsSync(folder)) return problem(`${what}: ${folder} is missing`);
  const missing = world.files.filter((file) => {
    try {
      return statSync(join(folder, file)).size !== statSync(join(worldFolder, file)).size;
    } catch {
      return true;
    }
  });
  if (missing.length) problem(`${what}: ${missing.length} file(s) missing or of another size in ${folder}, e.g. ${missing.slice(0, 3).join(", ")}`);
}

function checkPackage(zip, world) {
  if (!existsSync(zip)) return problem(`packaging wrote no archive at ${zip}`);
  const tested = spawnSync("unzip", ["-tqq", zip], { encoding: "utf8" });
  if (tested.status !== 0) problem(`unzip -t failed on ${zip}: ${tested.stdout}${tested.stderr}`);
  const entries = new Set(execFileSync("unzip", ["-Z1", zip], { maxBuffer: 256 << 20 }).toString().split("\n"));
  const missing = world.files.filter((file) => !entries.has(`Content/world_template/${file}`));
  if (missing.length) problem(`the packaged archive lacks ${missing.length} file(s) of the world, e.g. ${missing.slice(0, 3).join(", ")}`);
}

/** Seconds during which at least one of `spans` ([start, end] in ms) ran. */
function busySeconds(spans) {
  let total = 0;
  let end = -Infinity;
  for (const [a, b] of [...spans].sort((x, y) => x[0] - y[0])) {
    if (b <= end) continue;
    total += b - Math.max(a, end);
    end = b;
  }
  return total / 1000;
}

/**
 * When each kind of host call ran during a run, from `t0` (ms): first start, last end and the
 * wall time during which one was under way, longest first: the calls on the critical path.
 */
function callTimeline(calls, t0) {
  return Object.entries(calls)
    .map(([cmd, c]) => ({ cmd, busy: busySeconds(c.spans), from: (c.first - t0) / 1000, to: (c.last - t0) / 1000 }))
    .sort((a, b) => b.busy - a.busy)
    .slice(0, 10)
    .map((c) => `${c.cmd} busy ${c.busy.toFixed(2)} s in ${c.from.toFixed(2)}..${c.to.toFixed(2)}`)
    .join("; ");
}

/** The host calls of a run, by summed time (calls overlap, so the sums are no wall time). */
function callSummary(calls) {
  return Object.entries(calls)
    .sort(([, a], [, b]) => b.ms - a.ms)
    .slice(0, 8)
    .map(([cmd, c]) => `${cmd} ${c.calls}x ${(c.ms / 1000).toFixed(2)} s`)
    .join("; ");
}

// ----- the run --------------------------------------------------------------------------------

const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

say();
say("import through the app");
shapeWorld();
for (const stale of [worldArchive, appPackage, cliPackage, cliExtract, cliCopy, packedCopy, dataHome]) rmSync(stale, { recursive: true, force: true });
const packed = spawnSync(cli, ["pack", worldFolder, worldArchive], { stdio: ["ignore", "pipe", "pipe"] });
if (packed.status !== 0) throw new Error(`bench: stowmark pack of the world failed: ${packed.stderr}`);
const world = treeSize(worldFolder);
// Warm the page cache for both sides, as the archive benchmarks do.
execFileSync("sh", ["-c", `find '${worldFolder}' -type f -exec cat {} + >/dev/null; cat '${worldArchive}' >/dev/null`]);
say(`  world: ${world.files.length} files, ${(world.bytes / 1e6).toFixed(0)} MB; archive ${(statSync(worldArchive).size / 1e6).toFixed(0)} MB`);
say(`  load average before: ${loadAverage()} on ${readFileSync("/proc/cpuinfo", "utf8").match(/^processor/gm).length} cores`);

const figures = {};
mkdirSync(dataHome, { recursive: true });
const app = await launchApp({ dataDir: dataHome });
// The pointer starts in the middle of the screen, over a pack tile of the home page, which then
// cycles its frames for as long as it stays there. A user starts an import from the Import
// button, and its dialog covers the tiles; so the pointer goes to the window's corner, or the
// figures would include a hover animation no import shows.
execFileSync("xdotool", ["mousemove", "0", "0"]);
try {
  await app.open("/");
  await app.waitFor(
    "const s = window.__stowmarkTest.store.useAppStore.getState(); return s.isLanguageLoaded && s.loadedSession;",
    { timeout: 30000 },
  );
  await app.execute(INSTRUMENT);

  // The archive: the whole import, then the command line's extraction of the same archive.
  const fromArchive = await importThroughApp(app, worldArchive, false);
  note(`  archive import: ${JSON.stringify(fromArchive)}`);
  const archiveOut = outFolder(app, fromArchive.uuid);
  checkImported(world, join(archiveOut, "Content", "world_template"), "archive import");
  for (const path of fromArchive.packArchives) if (!path || !existsSync(path)) problem(`a pack archive is missing: ${path}`);
  figures.archive = fromArchive;

  // The analysis alone: analyzePackFile with the path the dialog granted, best of the runs. The
  // archive's time stamp moves before each run, so the host lists it afresh as it does for a
  // newly chosen file instead of answering from the listing the import left.
  let analysis = { seconds: Infinity, world: true };
  for (let i = 0; i < runs; i++) {
    const stamp = new Date(Date.now() - (i + 1) * 60_000);
    utimesSync(worldArchive, stamp, stamp);
    await startInPage(
      app,
      `const app = () => window.__stowmarkTest.store.useAppStore.getState();
       const t = performance.now();
       const { packAnalysis } = await app().analyzePackFile({ filePath: args[0], isFolder: false }, "NORMAL");
       return { seconds: (performance.now() - t) / 1000, world: packAnalysis.isWorldPack };`,
      worldArchive,
    );
    const run = await pageResult(app);
    analysis = { seconds: Math.min(analysis.seconds, run.seconds), world: analysis.world && run.world };
  }
  figures.analysis = analysis.seconds;

  // Packaging the imported world (forced: it has no store art) on the package screen, whose
  // dots and bar a user watches meanwhile, then the command line's pack of the folder the run
  // zipped.
  await showRoute(app, "/project/package/", '[data-testid="package-page"]');
  execFileSync("sync");
  await startInPage(
    app,
    `const app = () => window.__stowmarkTest.store.useAppStore.getState();
     const t0 = performance.now();
     await app().packageProject(true);
     const t1 = performance.now();
     const dialog = window.__benchDialogs[window.__benchDialogs.length - 1];
     return { t0, t1, dialog, calls: window.__benchCalls, outputZipFile: app().outputZipFile, packagingError: app().packagingError };`,
  );
  await answerDialog(app, appPackage, { save: true });
  const packaging = await pageResult(app);
  note(`  packaging: ${JSON.stringify(packaging)}`);
  if (packaging.outputZipFile !== appPackage) problem(`packaging answered ${packaging.outputZipFile}, not ${appPackage}`);
  checkPackage(appPackage, world);
  const dialogMs = packaging.dialog.answered - packaging.dialog.asked;
  figures.packaging = { ...packaging, afterDialog: (packaging.t1 - packaging.t0 - dialogMs) / 1000, whole: (packaging.t1 - packaging.t0) / 1000 };
  // The folder import's fresh project removes this one's files: keep them for the pack alone.
  execFileSync("cp", ["-al", archiveOut, packedCopy]);
  rmSync(appPackage, { force: true });

  // The folder, into a fresh project: the whole import, then the command line's copy.
  await showRoute(app, "/", '[data-testid="home-import"]');
  await app.executeAsync("await window.__stowmarkTest.store.useAppStore.getState().startFreshProject();");
  const fromFolder = await importThroughApp(app, worldFolder, true);
  note(`  folder import: ${JSON.stringify(fromFolder)}`);
  checkImported(world, join(outFolder(app, fromFolder.uuid), "Content", "world_template"), "folder import");
  figures.folder = fromFolder;

  // Both again, with a look at the import dialog before Import is pressed: what the content
  // staged when the source was chosen saves a user who reads the dialog's flags first.
  for (const [key, source, isFolder] of [["archiveLook", worldArchive, false], ["folderLook", worldFolder, true]]) {
    await app.executeAsync("await window.__stowmarkTest.store.useAppStore.getState().startFreshProject();");
    const run = await importThroughApp(app, source, isFolder, LOOK_MS);
    note(`  ${key}: ${JSON.stringify(run)}`);
    checkImported(world, join(outFolder(app, run.uuid), "Content", "world_template"), `${key} import`);
    figures[key] = run;
  }
} finally {
  await app.close();
}

// The command line alone, once the app has closed: while it is open its home page moves (a
// third of a core here), which slowed these references by 10-25% and flattered the ratios.
figures.extract = timedCli(["extract", worldArchive, cliExtract]);
rmSync(cliExtract, { recursive: true, force: true });
figures.pack = timedCli(["pack", packedCopy, cliPackage]);
rmSync(cliPackage, { force: true });
rmSync(packedCopy, { recursive: true, force: true });
figures.copy = timedCli(["copy", worldFolder, cliCopy]);
rmSync(cliCopy, { recursive: true, force: true });

// ----- the table ------------------------------------------------------------------------------

const s = (seconds) => `${seconds.toFixed(2)} s`;
const ratio = (a, b) => a / b;
const atMost = (value, goal) => (value <= goal ? "met" : "MISSED");
const rows = [];
const row = (figure, app, reference, value, goal, verdict) => rows.push([figure, app, reference, value, goal, verdict]);

const { archive, folder, packaging } = figures;
const archiveRatio = ratio(archive.afterDialog, figures.extract);
row("archive import, after the dialog", s(archive.afterDialog), `extract ${s(figures.extract)}`, `${archiveRatio.toFixed(2)}x`, "<= 1.5x", atMost(archiveRatio, 1.5));
row("archive import, with the dialog", s(archive.whole), "", `${ratio(archive.whole, figures.extract).toFixed(2)}x`, "", "");
row("analysis alone (archive)", s(figures.analysis), "", "", "< 1 s", figures.analysis < 1 ? "met" : "MISSED");
row("  in the import, after the dialog", s(archive.analysisInFlow), "", "", "", "");
row("web process memory growth (archive)", `${archive.memory.growthMB.toFixed(0)} MB`, "", "", "<= 100 MB", atMost(archive.memory.growthMB, 100));
const folderRatio = ratio(folder.afterDialog, figures.copy);
row("folder import, after the dialog", s(folder.afterDialog), `copy ${s(figures.copy)}`, `${folderRatio.toFixed(2)}x`, "<= 1.5x", atMost(folderRatio, 1.5));
row("  analysis in the import", s(folder.analysisInFlow), "", "", "", "");
row("web process memory growth (folder)", `${folder.memory.growthMB.toFixed(0)} MB`, "", "", "<= 100 MB", atMost(folder.memory.growthMB, 100));
const look = `${LOOK_MS / 1000} s look`;
for (const [what, run, reference, name] of [
  ["archive", figures.archiveLook, figures.extract, "extract"],
  ["folder", figures.folderLook, figures.copy, "copy"],
]) {
  row(`${what} import, a ${look} at the import dialog left out`, s(run.withoutLook), `${name} ${s(reference)}`, `${ratio(run.withoutLook, reference).toFixed(2)}x`, "", "");
  row(`  from the Import button`, s(run.fromButton), "", `${ratio(run.fromButton, reference).toFixed(2)}x`, "", "");
}
const packRatio = ratio(packaging.afterDialog, figures.pack);
row("packaging, without the dialog", s(packaging.afterDialog), `pack ${s(figures.pack)}`, `${packRatio.toFixed(2)}x`, "<= 1.5x", atMost(packRatio, 1.5));

const header = ["figure", "app", "command line", "ratio", "goal", ""];
const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
const line = (cells) => `  ${cells.map((c, i) => c.padEnd(widths[i])).join("  ")}`.trimEnd();
say();
say(line(header));
for (const r of rows) say(line(r));
say();
say(`  web process: ${archive.memory.processes} process(es), ${(archive.memory.beforeKiB / 1024).toFixed(0)} MiB before the archive import, ${archive.memory.samples} samples`);
say(`  CPU time used after the dialog: archive import host ${archive.cpu.host.toFixed(2)} s, web process ${archive.cpu.web.toFixed(2)} s; folder import host ${folder.cpu.host.toFixed(2)} s, web process ${folder.cpu.web.toFixed(2)} s`);
const threadList = (run) => run.cpu.webThreads.map(([name, seconds]) => `${name} ${seconds.toFixed(2)} s`).join(", ");
say(`  web process threads, archive import: ${threadList(archive)}`);
say(`  web process threads, folder import: ${threadList(folder)}`);
// When the peak came, on the timelines below (seconds after the dialog closed).
const peakAfterDialog = (run) => ((run.memory.peakAt - run.timeOrigin - run.dialog.answered) / 1000).toFixed(2);
say(`  memory peak at ${peakAfterDialog(archive)} s (archive import), ${peakAfterDialog(folder)} s (folder import), after the dialog`);
say(`  texts read into the world's records (world, behavior pack, resource pack): ${archive.texts.join(", ")}`);
say(`  archive import, host calls (summed time): ${callSummary(archive.calls)}`);
say(`  folder import, host calls (summed time): ${callSummary(folder.calls)}`);
say(`  archive import, after the dialog: ${callTimeline(archive.calls, archive.dialog.answered)}`);
say(`  folder import, after the dialog: ${callTimeline(folder.calls, folder.dialog.answered)}`);
say(`  packaging, from its start: ${callTimeline(packaging.calls, packaging.t0)}`);
say(`  packaging, host calls (summed time): ${callSummary(packaging.calls)}`);
if (packaging.packagingError) say("  packaging raised its error flag (a forced run of a project without store art)");
say(`  load average after: ${loadAverage()}`);

for (const made of process.env.STOWMARK_BENCH_KEEP ? [] : [dataHome, worldFolder, worldArchive]) rmSync(made, { recursive: true, force: true });
if (problems.length) {
  say(`${problems.length} import check(s) failed; details in ${log}`);
  process.exit(1);
}
