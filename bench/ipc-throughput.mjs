// Measures the invoke channel with raw bytes: 100 MB from the page to the host (write_file)
// and back (read_file), in the real app. Run under a display:
//   STOWMARK_EXE=build/stowmark xvfb-run -a dbus-run-session -- node bench/ipc-throughput.mjs
import { launchApp } from "../e2e/lib/app.mjs";

const MB = 100;
const app = await launchApp();
try {
  await app.open("/");
  const result = await app.executeAsync(`
    const { fs, path, invokeBinary } = window.__stowmarkTest.shell;
    const dir = await path.appDataDir();
    const file = dir + "/ipc-throughput.bin";
    const data = new Uint8Array(${MB} * 1024 * 1024);
    for (let i = 0; i < data.length; i += 4096) data[i] = i & 0xff;
    let t = performance.now();
    await fs.writeFile(file, data);
    const up = performance.now() - t;
    t = performance.now();
    const back = await fs.readFile(file);
    const down = performance.now() - t;
    await fs.remove(file);
    let same = back.length === data.length;
    for (let i = 0; same && i < data.length; i += 4096) same = back[i] === data[i];
    return { upMs: up, downMs: down, same };
  `);
  const mbps = (ms) => (MB / (ms / 1000)).toFixed(1);
  console.log(`page -> host: ${mbps(result.upMs)} MB/s (${result.upMs.toFixed(0)} ms)`);
  console.log(`host -> page: ${mbps(result.downMs)} MB/s (${result.downMs.toFixed(0)} ms)`);
  console.log(`bytes intact: ${result.same}`);
} finally {
  await app.close();
}
