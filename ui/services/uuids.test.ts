import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { getUUIDs } from "./uuids";

vi.mock("./logger", () => ({ debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() }));

const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const A = "0B1A2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
const B = "11111111-2222-4333-8444-555555555555";

let backend: MemoryBackend;
let uninstall: () => void;

beforeEach(() => {
  ({ backend, uninstall } = installMemoryShell(new MemoryBackend({ config: { uuidUrl: "https://uuid.example/" } })));
});
afterEach(() => uninstall());

describe("getUUIDs", () => {
  it("keeps the service's UUID lines, lower-cased, with Windows line ends and blank lines", async () => {
    backend.onHttp(() => ({ status: 200, headers: {}, body: `${A}\r\n\r\n  \r\n${B}\r\n` }));
    expect(await getUUIDs(2)).toEqual([A.toLowerCase(), B]);
    const [request] = backend.callsOf("plugin:http|fetch");
    expect(request.args).toMatchObject({ method: "GET", url: "https://uuid.example/api/version1/2", timeout: 10_000 });
  });

  it.each([
    ["the service is down", () => Promise.reject("connection refused")],
    ["the service answers an HTML page", async () => ({ status: 502, headers: {}, body: "<html>\n<body>Bad gateway</body>\n</html>" })],
  ])("makes up every UUID locally when %s", async (_name, reply) => {
    backend.onHttp(reply);
    const uuids = await getUUIDs(1);
    expect(uuids).toHaveLength(1);
    expect(uuids[0]).toMatch(V4);
  });

  it("tops up a short reply and never returns more than asked", async () => {
    backend.onHttp(async () => ({ status: 200, headers: {}, body: `${B}\n` }));
    const two = await getUUIDs(2);
    expect(two[0]).toBe(B);
    expect(two[1]).toMatch(V4);
    backend.onHttp(async () => ({ status: 200, headers: {}, body: `${A}\n${B}\n` }));
    expect(await getUUIDs(1)).toEqual([A.toLowerCase()]);
  });

  it("asks no service when none is configured", async () => {
    backend.setConfig({ uuidUrl: "" });
    const uuids = await getUUIDs(3);
    expect(new Set(uuids).size).toBe(3);
    uuids.forEach((uuid) => expect(uuid).toMatch(V4));
    expect(backend.callsOf("plugin:http|fetch")).toHaveLength(0);
  });
});
