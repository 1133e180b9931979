// Starts the real executable under WebKitWebDriver and drives it over the W3C WebDriver
// protocol with plain HTTP requests.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";

export const EXE = process.env.STOWMARK_EXE ?? new URL("../../build/stowmark", import.meta.url).pathname;
export const ORIGIN = "app://localhost";
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Where the element is, once it exists and nothing in the page is still animating in or out;
// null until then. WebKit starts a CSS animation only after the next frame is painted,
// and an element whose fade-in has not begun is transparent: WebDriver then calls it not
// interactable and reads no text from it. Endless decorative animations do not count.
const SETTLED_RECT = `
  const element = document.querySelector(arguments[0]);
  if (!element) return null;
  // Anywhere in the page: a title fading out and in beside a button can move the button.
  const moving = document.getAnimations().some(
    (a) => (a.pending || a.playState === "running") && a.effect?.getComputedTiming().iterations !== Infinity,
  );
  if (moving) return null;
  const r = element.getBoundingClientRect();
  return [r.x, r.y, r.width, r.height].join(",");`;

async function waitForDriver(base, deadline) {
  while (Date.now() < deadline) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) return;
    } catch {
      /* not listening yet */
    }
    await sleep(100);
  }
  throw new Error("WebKitWebDriver did not start");
}

/** True while the process exists and has not ended (a zombie nobody reaped has ended). */
function isRunning(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch {
    return false;
  }
}

/** A temporary XDG data folder; the app's data lives in <it>/StowmarkByLarkspan. */
export function makeDataHome() {
  return mkdtempSync(join(tmpdir(), "stowmark-e2e-"));
}

/**
 * Launches the app. `dataDir` is the XDG_DATA_HOME to use (a fresh one by default);
 * `env` adds environment variables for the app process.
 */
/** Adds (true) or removes (false) the invisible animated square that keeps frames coming. */
const NUDGE_FRAMES = `
  const [on] = arguments;
  document.getElementById("e2e-frame-nudge")?.remove();
  if (!on) return;
  const square = document.createElement("div");
  square.id = "e2e-frame-nudge";
  square.style.cssText = "position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  document.documentElement.appendChild(square);
  square.animate([{ backgroundColor: "rgba(0,0,0,0.001)" }, { backgroundColor: "rgba(0,0,0,0.002)" }], { duration: 100, iterations: Infinity });
`;

export async function launchApp({ dataDir, env = {}, args = [] } = {}) {
  const dataHome = dataDir ?? makeDataHome();
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: {
      ...process.env,
      XDG_DATA_HOME: dataHome,
      GSETTINGS_BACKEND: "memory",
      NO_AT_BRIDGE: "1",
      BROWSER: "true",
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let driverLog = "";
  driver.stdout.on("data", (d) => (driverLog += d));
  driver.stderr.on("data", (d) => (driverLog += d));
  await waitForDriver(base, Date.now() + 15000);

  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body ? { "Content-Type": "application/json" } : undefined,
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await response.json();
    if (!response.ok) {
      const v = json.value ?? {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error}: ${v.message}`);
    }
    return json.value;
  }

  const session = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": { binary: EXE, args: ["--automation", ...args] },
      },
    },
  }).catch((err) => {
    driver.kill();
    throw new Error(`${err.message}\n${driverLog}`);
  });
  const sid = session.sessionId;
  const s = (path) => `/session/${sid}${path}`;
  await request("POST", s("/timeouts"), { script: 60000, pageLoad: 30000, implicit: 0 });

  const appPid = () => {
    try {
      return Number(execFileSync("pgrep", ["-P", String(driver.pid), "-f", EXE]).toString().trim().split("\n")[0]);
    } catch {
      return undefined;
    }
  };
  // Noted at start: after a crashed page the app can outlive its driver, and its inherited
  // output pipes would then keep the test process from ever ending.
  const startedPid = appPid();

  const element = async (css) => {
    const found = await request("POST", s("/element"), { using: "css selector", value: css });
    return found[ELEMENT_KEY];
  };

  const app = {
    dataHome,
    dataDir: join(dataHome, "StowmarkByLarkspan"),
    sessionId: sid,
    get pid() {
      return appPid();
    },
    request,
    /** Navigates to a route of the app and waits for the page to load. */
    async open(route = "/") {
      await request("POST", s("/url"), { url: ORIGIN + route });
      // Our pages expose their test hooks once the bundle has run; wait for them.
      await app.waitFor(
        "return document.readyState === 'complete' && (!window.__STOWMARK__ || !!window.__stowmarkTest || document.title === 'Not found')",
        { timeout: 20000 },
      );
    },
    async url() {
      return request("GET", s("/url"));
    },
    /** Runs a script body (sync) in the page; `arguments` holds `args`. */
    async execute(body, ...args) {
      return request("POST", s("/execute/sync"), { script: body, args });
    },
    /** Runs an async script body (may use await and return) in the page. */
    async executeAsync(body, ...args) {
      const wrapped =
        "const __done = arguments[arguments.length - 1];" +
        "const __args = Array.prototype.slice.call(arguments, 0, -1);" +
        `(async function () { ${body} }).apply(null, __args)` +
        ".then((value) => __done({ ok: true, value }), (e) => __done({ ok: false, error: (e && e.stack) ? String(e) + '\\n' + e.stack : String(e) }));";
      const result = await request("POST", s("/execute/async"), { script: wrapped, args });
      if (!result.ok) throw new Error(`page script failed: ${result.error}`);
      return result.value;
    },
    /** Polls `body` (sync script) until it returns a truthy value. */
    async waitFor(body, { timeout = 10000, interval = 100 } = {}, ...args) {
      const deadline = Date.now() + timeout;
      for (;;) {
        const value = await app.execute(body, ...args);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out waiting for: ${body}`);
        await sleep(interval);
      }
    },
    element,
    /**
     * Waits until the element is there, has stopped animating and stays in place between two
     * looks: a sibling that grows (a longer title fading in) moves it without animating it.
     */
    async settled(css, timeout = 20000) {
      const deadline = Date.now() + timeout;
      let previous = null;
      for (;;) {
        const rect = await app.execute(SETTLED_RECT, css);
        if (rect !== null && rect === previous) return;
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${css} to settle`);
        previous = rect;
        await sleep(100);
      }
    },
    async click(css) {
      await app.settled(css);
      await request("POST", s(`/element/${await element(css)}/click`), {});
    },
    async text(css) {
      await app.settled(css);
      return request("GET", s(`/element/${await element(css)}/text`));
    },
    async type(css, text) {
      await request("POST", s(`/element/${await element(css)}/value`), { text });
    },
    async windowRect() {
      return request("GET", s("/window/rect"));
    },
    async setWindowRect(rect) {
      return request("POST", s("/window/rect"), rect);
    },
    async screenshot(file) {
      // Without a GPU the app draws through shared memory (host/shell/renderer.h), and there
      // WebKit's snapshot waits for the next painted frame, which a still page never brings: a
      // one-pixel square whose colour moves below what a pixel can show keeps frames coming
      // while the snapshot is taken.
      await request("POST", s("/execute/sync"), { script: NUDGE_FRAMES, args: [true] });
      let data;
      try {
        data = await request("GET", s("/screenshot"));
      } finally {
        await request("POST", s("/execute/sync"), { script: NUDGE_FRAMES, args: [false] });
      }
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, Buffer.from(data, "base64"));
      return file;
    },
    async close() {
      try {
        await request("DELETE", s(""));
      } catch {
        /* the window may already be gone */
      }
      driver.kill();
      await new Promise((r) => (driver.exitCode !== null ? r() : driver.once("exit", r)));
      if (startedPid) {
        for (let waited = 0; waited < 3000 && isRunning(startedPid); waited += 100) await sleep(100);
        if (isRunning(startedPid)) process.kill(startedPid, "SIGKILL");
      }
    },
    driverLog: () => driverLog,
  };
  return app;
}

/** Where tests save screenshots for people to look at. */
export const ARTIFACTS = new URL("../artifacts/", import.meta.url).pathname;
