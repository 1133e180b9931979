// UI logging in the real app: lines reach the UI's daily file and the host log, error reports
// leave through the host's report client, analytics reach the API server.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.mjs";

const APP_FOLDER = "StowmarkByLarkspan";
const REPORT_KEY = "0123456789abcdef0123456789abcdef";
const REPORT_PROJECT = "7";

/** A local server standing in for the API server and the report server; keeps every request. */
async function startRecorder() {
  const requests = [];
  const server = createServer((req, res) => {
    let body = "";
    req.setEncoding("utf8");
    req.on("data", (chunk) => (body += chunk));
    req.on("end", () => {
      requests.push({ method: req.method, url: req.url, headers: req.headers, body });
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end("{}");
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, requests, port: server.address().port };
}

async function waitFor(what, probe, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const readOrEmpty = (path) => {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return "";
  }
};

describe("UI logging, error reports and analytics", () => {
  let app;
  let recorder;
  let dataHome;
  const nonce = `n${Date.now().toString(36)}`;
  const logsDir = () => join(dataHome, APP_FOLDER, "logs");
  const hostLogText = () =>
    readdirSync(logsDir())
      .filter((name) => /^stowmark-.*\.log$/.test(name))
      .map((name) => readOrEmpty(join(logsDir(), name)))
      .join("");

  before(async () => {
    recorder = await startRecorder();
    dataHome = mkdtempSync(join(tmpdir(), "stowmark-ui-logging-"));
    const base = `http://127.0.0.1:${recorder.port}`;
    app = await launchApp({
      env: {
        XDG_DATA_HOME: dataHome,
        STOWMARK_API_URL: base,
        SENTRY_DSN: `http://${REPORT_KEY}@127.0.0.1:${recorder.port}/${REPORT_PROJECT}`,
      },
    });
    await app.open("/");
    await app.executeAsync(`
      for (let i = 0; i < 200 && !window.__stowmarkTest?.logger; i++) await new Promise((r) => setTimeout(r, 50));
      if (!window.__stowmarkTest?.logger) throw new Error("the logger is not exposed for tests");
      return true;
    `);
  });

  after(async () => {
    await app?.close();
    await new Promise((resolve) => recorder?.server.close(resolve));
    if (dataHome) rmSync(dataHome, { recursive: true, force: true });
  });

  it("writes lines to the day's file and hands them to the host log, which keeps no debug lines", async () => {
    const day = await app.executeAsync(`
      const { logger } = window.__stowmarkTest;
      await logger.debug("[e2e] [uiLogging] → detail ${nonce}");
      await logger.error("[e2e] [uiLogging] → failed ${nonce}", { step: 1 });
      return new Date().toISOString().slice(0, 10);
    `);
    const uiLog = readOrEmpty(join(logsDir(), `${day}.log`));
    assert.match(uiLog, new RegExp(`^\\[${day}T[\\d:.]+Z\\] \\[DEBUG\\] \\[e2e\\] \\[uiLogging\\] → detail ${nonce}$`, "m"));
    assert.match(uiLog, new RegExp(`\\[ERROR\\] \\[e2e\\] \\[uiLogging\\] → failed ${nonce} \\{\\n  "step": 1\\n\\}`));

    const hostLog = await waitFor("the host log line", () => {
      const text = hostLogText();
      return text.includes(`failed ${nonce}`) ? text : null;
    });
    assert.match(hostLog, new RegExp(`\\[\\x1b\\[31mERROR\\x1b\\[0m\\]\\[STOWMARK\\] \\[e2e\\] \\[uiLogging\\] → failed ${nonce}`));
    assert.ok(!hostLog.includes(`detail ${nonce}`), "debug lines must not reach the host log");
  });

  it("sends the error report through the host's client, tagged with its source", async () => {
    const path = `/api/${REPORT_PROJECT}/envelope/`;
    const report = await waitFor("the error report", () =>
      recorder.requests.find((r) => r.url === path && r.body.includes(`failed ${nonce}`)),
    );
    assert.match(report.body, /"errorSource":\s*"e2e"/);
    assert.ok(!report.body.includes('"server_name"'), "reports carry no server name");
    assert.ok(!report.body.includes("placeholder@crash-bridge"), "the page's placeholder address is never used");
  });

  it("posts an analytics event with the device identity to the API server", async () => {
    const exposed = await app.executeAsync(`return Boolean(window.__stowmarkTest?.analytics);`);
    assert.ok(exposed, "the analytics module is exposed to tests under automation");
    await app.executeAsync(`await window.__stowmarkTest.analytics.trackAnalytic("debugMode", true); return true;`);
    const request = await waitFor("the analytics request", () =>
      recorder.requests.find((r) => r.url === "/analytics" && r.method === "POST"),
    );
    const event = JSON.parse(request.body);
    assert.equal(event.name, "debugMode");
    assert.equal(event.value, true);
    assert.match(event.nativeId, /^(hw|sys|gen|device|fallback)-/);
    assert.match(event.appVersion, /^linux-.+@\d+\.\d+\.\d+/);
    const stored = await app.executeAsync(`return localStorage.getItem("device_native_id");`);
    assert.equal(stored, event.nativeId);
  });
});
