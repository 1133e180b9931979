// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { join } from "../shell/path";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";

vi.mock("./crashReporter", () => ({ reportException: vi.fn() }));
import { reportException } from "./crashReporter";
import {
  debug,
  error,
  errorReport,
  formatMessage,
  formattedLine,
  getTime,
  info,
  resetLoggerState,
  warn,
} from "./logger";

let host: MemoryBackend;
let hostLog: { level: number; message: string }[];
let uninstall: () => void;

const lines = (file: string) => (host.readText(join(host.dataDir, file)) ?? "").split("\n").filter(Boolean);

beforeEach(() => {
  resetLoggerState();
  host = new MemoryBackend();
  hostLog = [];
  host.onCommand("plugin:log|log", (args) => {
    hostLog.push({ level: Number(args.level), message: String(args.message) });
    return null;
  });
  ({ uninstall } = installMemoryShell(host));
  vi.mocked(reportException).mockClear();
});

afterEach(() => {
  uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("formatMessage", () => {
  const list = (items: string[], more: string) =>
    `[\n${[...items.map((i) => "  " + i), `  "${more}"`].join(",\n")}\n]`;
  const numbers = Array.from({ length: 60 }, (_, i) => i);
  const translations = Array.from({ length: 12 }, (_, i) => `t${i}`);
  const circular: Record<string, unknown> = { a: 1 };
  circular.self = circular;
  const failure = new Error('bad "input"');
  failure.stack = 'Error: bad "input"\n    at read (a.ts:1:2)';
  let deep: unknown = { leaf: true };
  for (let i = 0; i < 31; i++) deep = { d: deep };
  const long = "x".repeat(400);

  it.each([
    ["no values", "a", [], "a"],
    ["a string value as JSON", "a", ["b"], 'a "b"'],
    ["values separated by blanks", "m", [1, null, undefined, true], "m 1 null undefined true"],
    ["a long string cut at 300", "m", [long], `m "${"x".repeat(300)}..."[Truncated String]`],
    ["a big integer", "m", [12345678901234567890n], "m 12345678901234567890n"],
    ["empty list and object", "m", [[], {}], "m [] {}"],
    ["60 numbers cut at 50", "m", [numbers], "m " + list(numbers.slice(0, 50).map(String), "...(10 more items)")],
    [
      "12 translations cut at 10",
      "m",
      [{ translations }],
      'm {\n  "translations": [\n' +
        translations.slice(0, 10).map((t) => `    "${t}"`).join(",\n") +
        ',\n    "...(2 more items)"\n  ]\n}',
    ],
    ["a circular object", "m", [circular], 'm {\n  "a": 1,\n  "self": "[Circular Reference]"\n}'],
    [
      "an error object",
      "m",
      [failure],
      'm {\n  "name": "Error",\n  "message": "bad \\"input\\"",\n' +
        '  "stack": "Error: bad \\"input\\"\\n    at read (a.ts:1:2)"\n}',
    ],
  ])("%s", (_name, message, values, expected) => {
    expect(formatMessage(message, values)).toBe(expected);
  });

  it("stops at depth 30 and tells lists from objects", () => {
    const text = formatMessage("m", [deep, [[[]]]]);
    expect(text).toContain('"d": "[Object Depth Limit Reached]"');
    expect(text.split("\n").filter((l) => l.includes('"d"'))).toHaveLength(30);
    let nested: unknown = [];
    for (let i = 0; i < 31; i++) nested = [nested];
    expect(formatMessage("m", [nested])).toContain('"[Array Depth Limit Reached]"');
  });

  it("prints a shared, non-circular object every time it appears", () => {
    const shared = { k: 1 };
    expect(formatMessage("m", [[shared, shared]])).not.toContain("Circular");
  });

  it("marks a value whose members cannot be read", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const hostile = {
      get boom(): never {
        throw new Error("no");
      },
    };
    expect(formatMessage("m", [hostile])).toBe("m [Error Formatting Object]");
  });
});

it("getTime splits a duration without rounding", () => {
  expect(getTime(0, 3_723_004)).toEqual({ hours: 1, minutes: 2, seconds: 3, milliseconds: 4 });
  expect(getTime(1000, 1999)).toEqual({ hours: 0, minutes: 0, seconds: 0, milliseconds: 999 });
});

describe("log lines", () => {
  it("writes a repeated line once per 2 seconds to the UTC day's file and the host log", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const start = Date.parse("2024-05-06T23:59:57.250Z");
    vi.setSystemTime(start);
    await info("x", 1);
    vi.setSystemTime(start + 1500);
    await info("x", 1);
    vi.setSystemTime(start + 2500);
    await info("x", 1);
    expect(lines("logs/2024-05-06.log")).toEqual([
      "[2024-05-06T23:59:57.250Z] [INFO] x 1",
      "[2024-05-06T23:59:59.750Z] [INFO] x 1",
    ]);
    expect(hostLog).toEqual([
      { level: 3, message: "x 1" },
      { level: 3, message: "x 1" },
    ]);
    // The same text with other values is another line.
    vi.setSystemTime(start + 3000);
    await info("x", 2);
    expect(lines("logs/2024-05-07.log")).toEqual(["[2024-05-07T00:00:00.250Z] [INFO] x 2"]);
  });

  it("filters repeats by the line as written, values past the formatter's limits left out", async () => {
    // Two values that differ only after the 50th item of a list give the same line.
    const listEndingIn = (last: string) => [...Array.from({ length: 60 }, (_, i) => i), last];
    await debug("d", { items: listEndingIn("a") });
    await debug("d", { items: listEndingIn("b") });
    await debug("d", { items: [1] });
    await debug("d", "x".repeat(301));
    await debug("d", "x".repeat(302));
    const today = `logs/${new Date().toISOString().slice(0, 10)}.log`;
    const written = lines(today).join("\n");
    expect(written.match(/\[DEBUG\] d \{/g)).toHaveLength(2);
    expect(written).toContain('"...(11 more items)"');
    expect(written.match(/\[Truncated String\]/g)).toHaveLength(1);
  });

  it("keeps every line of concurrent calls, in call order, at their levels", async () => {
    await Promise.all([debug("d", 1), info("i"), warn("w"), error("e"), info("i2")]);
    const today = `logs/${new Date().toISOString().slice(0, 10)}.log`;
    expect(lines(today).map((l) => l.replace(/^\[[^\]]+\] /, ""))).toEqual([
      "[DEBUG] d 1",
      "[INFO] i",
      "[WARN] w",
      "[ERROR] e",
      "[INFO] i2",
    ]);
    // The host's log drops debug lines, so they stay in the UI's file.
    expect(hostLog.map((r) => r.level)).toEqual([3, 4, 5, 3]);
  });

  it("writes the lines of a burst in a few appends, all of them, in order", async () => {
    await Promise.all(Array.from({ length: 200 }, (_, i) => info(`line ${i}`)));
    const today = `logs/${new Date().toISOString().slice(0, 10)}.log`;
    expect(lines(today).map((l) => l.replace(/^\[[^\]]+\] /, ""))).toEqual(
      Array.from({ length: 200 }, (_, i) => `[INFO] line ${i}`),
    );
    expect(host.callsOf("plugin:fs|write_text_file").length).toBeLessThan(5);
  });

  it("drops a call while one with the same text is running", async () => {
    await Promise.all([info("same", 1), info("same", 2), debug("dbg", 1), debug("dbg", 2)]);
    const today = `logs/${new Date().toISOString().slice(0, 10)}.log`;
    expect(lines(today).map((l) => l.replace(/^\[[^\]]+\] /, ""))).toEqual(["[INFO] same 1", "[DEBUG] dbg 1", "[DEBUG] dbg 2"]);
    expect(hostLog.map((r) => r.message)).toEqual(["same 1"]);
  });

  it("reports a failed write to the console and passes nothing to the host", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    host.fault = (cmd) => (cmd === "plugin:fs|write_text_file" ? "disk full" : undefined);
    await warn("lost");
    expect(consoleError).toHaveBeenCalledWith("[LogManager] Failed to write to log file:", "disk full");
    expect(hostLog).toEqual([]);
  });

  it("outside the app shows errors in the console instead of the host log", async () => {
    delete window.__STOWMARK__;
    const listen = vi.spyOn(host, "listen");
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await error("[save] failed", 42);
    expect(consoleError).toHaveBeenCalledWith("[save] failed 42");
    expect(hostLog).toEqual([]);
    expect(listen).not.toHaveBeenCalled();
  });

  it("echoes the host's log stream in the console without colour escapes", async () => {
    await info("start");
    const consoleWarn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    host.dispatch("log://log", { level: 4, message: "\x1b[33mWARN\x1b[0m disk almost full" });
    expect(consoleWarn).toHaveBeenCalledWith("WARN disk almost full");
  });
});

describe("formattedLine", () => {
  it("gives the line just logged without formatting its values again, and formats any other call", async () => {
    let reads = 0;
    const record = {
      get texts() {
        reads += 1;
        return ["a", "b"];
      },
    };
    const logged = debug("record |", record, 7);
    expect(reads).toBe(1);
    expect(formattedLine("record |", [record, 7])).toBe(formatMessage("record |", [{ texts: ["a", "b"] }, 7]));
    expect(reads).toBe(1);
    // Another value, another message or another count of values is formatted on its own.
    expect(formattedLine("record |", [record, 8])).toContain(" 8");
    expect(formattedLine("other |", [record, 7])).toMatch(/^other \|/);
    expect(formattedLine("record |", [record])).not.toContain(" 7");
    expect(reads).toBe(4);
    await logged;
  });
});

describe("error reports", () => {
  it.each([
    ["[packaging] [packageProject] → failed", "packaging"],
    ["[[nested] x", "nested"],
    ["no closing bracket [here", "unknown"],
  ])("tags %j with the source %j", (message, source) => {
    expect(errorReport(message, []).tags.errorSource).toBe(source);
  });

  it("reports the first error value with a summary of the others", () => {
    const cause = new TypeError("bad");
    const when = new Date(0);
    const report = errorReport("[x] y", [
      { a: 1, list: [1, 2], nested: { b: 2 }, when, none: null },
      5,
      cause,
      null,
      { fourth: true },
      new Error("second"),
    ]);
    expect(report.exception).toBe(cause);
    expect(report.tags).toEqual({ errorType: "TypeError", errorSource: "x" });
    expect(report.extra).toEqual({
      logMessage: "[x] y",
      logContext: {
        object_1: { a: 1, list_length: 2, nested_type: "object", when, none: null },
        value_2: 5,
        value_3: null,
        // The object at position 4 is left out.
      },
    });
  });

  it("sends every error call to the crash reporter, with the message when no error is given", async () => {
    await error("[import] [importPack] → broken", "detail");
    const [exception, context] = vi.mocked(reportException).mock.calls[0];
    expect((exception as Error).message).toBe("[import] [importPack] → broken");
    expect(context?.tags).toEqual({ errorType: "Error", errorSource: "import" });
    expect(context?.extra).toEqual({
      logMessage: "[import] [importPack] → broken",
      logContext: { value_1: "detail" },
    });
  });
});
