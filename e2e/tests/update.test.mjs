// Self-update in the real app: the start-up check finds 1.0.9 on a local update server, the
// user confirms, the download is verified and replaces a copy of the program; a tampered
// download is refused and the copy stays as it was.
//
// The update key is built into the app, so this runs the test program built beside it
// (stowmark_test_app: the same application, trusting the test key in
// host/tests/data/update/). The secret key beside it is a test fixture only.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync, spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";

const FIXTURES = new URL("../../host/tests/data/update/", import.meta.url).pathname;
const SOURCE_EXE = join(
  dirname(process.env.STOWMARK_EXE ?? new URL("../../build/stowmark", import.meta.url).pathname),
  "stowmark_test_app",
);
const ARCH = { x64: "x86_64", arm64: "aarch64", ia32: "i686", arm: "armv7", riscv64: "riscv64" }[process.arch];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


/** A copy of the app in its own folder, so installing replaces the copy, not the build. */
function copyOfApp() {
  const folder = mkdtempSync(join(tmpdir(), "stowmark-update-e2e-"));
  const program = join(folder, "stowmark");
  copyFileSync(SOURCE_EXE, program);
  chmodSync(program, 0o755);
  return { folder, program };
}

/** The release: the same program with a marker appended, signed with the test key. */
function signedRelease(folder) {
  const artefact = Buffer.concat([readFileSync(SOURCE_EXE), Buffer.from("\n#stowmark 1.0.9\n")]);
  const file = join(folder, "release-1.0.9");
  writeFileSync(file, artefact);
  execFileSync("minisign", ["-S", "-s", join(FIXTURES, "test-update-key.sec"), "-t", "stowmark 1.0.9", "-m", file], {
    stdio: "ignore",
  });
  return { artefact, signature: readFileSync(`${file}.minisig`).toString("base64") };
}

/** The update server: the endpoint's JSON and the artefact bytes given. */
async function updateServer(served, signature) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    if (req.url === `/update/linux/1.0.8/${ARCH}`) {
      const { port } = server.address();
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(
        JSON.stringify({
          version: "1.0.9",
          notes: "Faster packaging",
          pub_date: "2024-05-01T10:00:00Z",
          platforms: { [`linux-${ARCH}`]: { url: `http://127.0.0.1:${port}/stowmark-1.0.9`, signature } },
        }),
      );
    } else if (req.url === "/stowmark-1.0.9") {
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": served.length });
      res.end(served);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { server, requests, base: `http://127.0.0.1:${server.address().port}` };
}

/** Ends app processes still running from the copy (a relaunch that slipped through). */
function stopCopies(program) {
  let pids = [];
  try {
    pids = execFileSync("pgrep", ["-f", program]).toString().trim().split("\n").map(Number);
  } catch {
    /* none left */
  }
  for (const pid of pids) {
    try {
      process.kill(pid);
    } catch {
      /* already gone */
    }
  }
}

const bodyHas = (app, text) =>
  app.waitFor("return document.body.innerText.includes(arguments[0])", { timeout: 60000 }, text);

describe("self-update", () => {
  let launchApp;
  const cleanups = [];

  before(async () => {
    assert.ok(ARCH, `no update architecture name for ${process.arch}`);
    assert.ok(existsSync(SOURCE_EXE), `no test program at ${SOURCE_EXE} (the host build makes it)`);
    assert.equal(
      spawnSync("minisign", ["-v"]).status,
      0,
      "the minisign tool is not installed; scripts/install-deps.sh installs it",
    );
  });

  after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });

  /** Starts the copy against the server; STOWMARK_EXE is read when the launcher loads. */
  async function startCopy(program, base) {
    process.env.STOWMARK_EXE = program;
    ({ launchApp } = await import(`../lib/app.mjs?exe=${encodeURIComponent(program)}`));
    const app = await launchApp({ env: { STOWMARK_UPDATE_URL: base } });
    let closed;
    const stop = () => (closed ??= app.close());
    cleanups.push(async () => {
      await stop();
      await sleep(500);
      stopCopies(program);
    });
    await app.open("/");
    return { app, stop };
  }

  it("finds the update at start-up and installs it after the user confirms", async () => {
    const { folder, program } = copyOfApp();
    cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
    const { artefact, signature } = signedRelease(folder);
    const { server, requests, base } = await updateServer(artefact, signature);
    cleanups.push(() => {
      server.closeAllConnections();
      server.close();
    });

    const { app, stop } = await startCopy(program, base);
    await bodyHas(app, "Found a new update!");
    assert.ok(requests.includes(`/update/linux/1.0.8/${ARCH}`), JSON.stringify(requests));
    await app.click('[data-testid="confirm-modal-confirm"]');

    await bodyHas(app, "Installation complete");
    await stop(); // before the relaunch the page schedules
    assert.ok(readFileSync(program).equals(artefact), "the program copy was not replaced by the release");
    assert.ok(requests.includes("/stowmark-1.0.9"));
  });

  it("refuses a tampered download and leaves the program as it was", async () => {
    const { folder, program } = copyOfApp();
    cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
    const { artefact, signature } = signedRelease(folder);
    const tampered = Buffer.from(artefact);
    tampered[tampered.length - 3] ^= 0x01;
    const { server, base } = await updateServer(tampered, signature);
    cleanups.push(() => {
      server.closeAllConnections();
      server.close();
    });

    const { app } = await startCopy(program, base);
    await bodyHas(app, "Found a new update!");
    await app.click('[data-testid="confirm-modal-confirm"]');
    await bodyHas(app, "Error installing update");
    assert.ok(readFileSync(program).equals(readFileSync(SOURCE_EXE)), "the program copy changed");
  });
});
