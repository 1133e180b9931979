// The UI logger: every part of the UI reports through debug / info / warn / error. A line goes
// to the UI's daily log file, then to the host's log, and errors also to the crash reporter.
// Logging never raises to its callers; its own failures go to the web view console.
import { invoke, isShellApp, listen } from "../shell/core";
import { appendTextFile, BaseDirectory, exists, mkdir } from "../shell/fs";
import { reportException } from "./crashReporter";

export { isShellApp } from "../shell/core";

/** Level numbers of the host's log command. */
export enum LogLevel {
  Trace = 1,
  Debug = 2,
  Info = 3,
  Warn = 4,
  Error = 5,
}

export type LogLevelName = "debug" | "info" | "warn" | "error";

const LEVEL_NUMBERS: Record<LogLevelName, LogLevel> = {
  debug: LogLevel.Debug,
  info: LogLevel.Info,
  warn: LogLevel.Warn,
  error: LogLevel.Error,
};

/** Identical lines within this many milliseconds are written once. */
export const DEDUP_WINDOW = 2000;
/** Above this many remembered lines, the ones older than two windows are forgotten. */
const DEDUP_PRUNE_SIZE = 200;

export const LOG_FOLDER = "logs";
const LOG_FS = { baseDir: BaseDirectory.AppData };

// =============================================================================================
// Formatting

const MAX_DEPTH = 30;
const MAX_STRING = 300;
const MAX_LIST = 50;
const MAX_TRANSLATIONS = 10;

const indent = (depth: number) => "  ".repeat(depth);
const escapeQuotes = (text: string) => text.replace(/"/g, '\\"');

function formatPrimitive(value: unknown): string {
  if (typeof value === "string" && value.length > MAX_STRING) {
    return `"${value.slice(0, MAX_STRING)}..."[Truncated String]`;
  }
  if (typeof value === "bigint") return `${value}n`;
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // falls through to the plain text
  }
  return String(value);
}

function formatError(err: Error, depth: number): string {
  const inner = indent(depth + 1);
  const members = [
    `${inner}"name": "${err.name}"`,
    `${inner}"message": "${escapeQuotes(err.message)}"`,
  ];
  if (err.stack) members.push(`${inner}"stack": "${escapeQuotes(err.stack).replace(/\n/g, "\\n")}"`);
  return `{\n${members.join(",\n")}\n${indent(depth)}}`;
}

function formatList(
  list: readonly unknown[],
  depth: number,
  limit: number,
  ancestors: Set<object>,
): string {
  if (list.length === 0) return "[]";
  const inner = indent(depth + 1);
  const lines: string[] = [];
  for (let i = 0; i < Math.min(list.length, limit); i++) {
    lines.push(inner + formatAt(list[i], depth + 1, ancestors));
  }
  if (list.length > limit) lines.push(`${inner}"...(${list.length - limit} more items)"`);
  return `[\n${lines.join(",\n")}\n${indent(depth)}]`;
}

function formatObject(obj: object, depth: number, ancestors: Set<object>): string {
  const entries = Object.entries(obj);
  if (entries.length === 0) return "{}";
  const inner = indent(depth + 1);
  const lines = entries.map(([name, member]) => {
    // Translation lists of whole projects are long and repetitive: keep only their head.
    const limit = name === "translations" ? MAX_TRANSLATIONS : MAX_LIST;
    return `${inner}"${name}": ${formatAt(member, depth + 1, ancestors, limit)}`;
  });
  return `{\n${lines.join(",\n")}\n${indent(depth)}}`;
}

function formatAt(
  value: unknown,
  depth: number,
  ancestors: Set<object>,
  listLimit = MAX_LIST,
): string {
  try {
    if (value === undefined) return "undefined";
    if (value === null || typeof value !== "object") return formatPrimitive(value);
    if (ancestors.has(value)) return '"[Circular Reference]"';
    if (depth >= MAX_DEPTH) {
      return Array.isArray(value) ? '"[Array Depth Limit Reached]"' : '"[Object Depth Limit Reached]"';
    }
    if (value instanceof Error) return formatError(value, depth);
    ancestors.add(value);
    try {
      return Array.isArray(value)
        ? formatList(value, depth, listLimit, ancestors)
        : formatObject(value, depth, ancestors);
    } finally {
      ancestors.delete(value);
    }
  } catch (err) {
    console.error("[LogManager] Failed to format a value:", err);
    return "[Error Formatting Object]";
  }
}

/** One value as it appears in a log line. */
export function formatValue(value: unknown): string {
  return formatAt(value, 0, new Set());
}

/**
 * The message followed by each value, separated by blanks. With no values a text message is
 * returned as it stands and any other value is formatted.
 */
export function formatMessage(message: unknown, values: readonly unknown[] = []): string {
  const head = typeof message === "string" ? message : formatValue(message);
  if (values.length === 0) return head;
  return [head, ...values.map(formatValue)].join(" ");
}

// =============================================================================================
// Durations

export interface Duration {
  hours: number;
  minutes: number;
  seconds: number;
  milliseconds: number;
}

export function getTime(start: number, end: number): Duration {
  const ms = end - start;
  return {
    hours: Math.floor(ms / 3_600_000),
    minutes: Math.floor((ms % 3_600_000) / 60_000),
    seconds: Math.floor((ms % 60_000) / 1000),
    milliseconds: ms % 1000,
  };
}

// =============================================================================================
// The daily file

const lastWritten = new Map<string, number>();
// Appends are chained so that lines reach the file in call order, one at a time.
let appendQueue: Promise<unknown> = Promise.resolve();

/** False when the same line was written less than DEDUP_WINDOW ago; else remembers it. */
function claimLine(key: string, now: number): boolean {
  const last = lastWritten.get(key);
  if (last !== undefined && now - last < DEDUP_WINDOW) return false;
  lastWritten.set(key, now);
  if (lastWritten.size > DEDUP_PRUNE_SIZE) {
    for (const [k, time] of lastWritten) {
      if (now - time > 2 * DEDUP_WINDOW) lastWritten.delete(k);
    }
  }
  return true;
}

export function logFileName(now: number): string {
  return `${LOG_FOLDER}/${new Date(now).toISOString().slice(0, 10)}.log`;
}

export function logLine(level: LogLevelName, now: number, formatted: string): string {
  return `[${new Date(now).toISOString()}] [${level.toUpperCase()}] ${formatted}\n`;
}

type WriteOutcome = "written" | "repeated" | "failed";

// Lines logged while an append is under way go out together in the next append: an import
// logs hundreds of lines, and one host write per line (with a check for the folder) made the
// log the slowest part of it. Appends stay in order; each line's promise settles with its batch.
interface Batch {
  file: string;
  lines: string[];
  written: Promise<void>;
}
let waiting: Batch | null = null;
let folderReady = false;

function appendLine(file: string, line: string): Promise<void> {
  if (waiting && waiting.file === file) {
    waiting.lines.push(line);
    return waiting.written;
  }
  const batch: Batch = { file, lines: [line], written: Promise.resolve() };
  batch.written = appendQueue.then(async () => {
    if (waiting === batch) waiting = null; // lines from now on form the next batch
    if (!folderReady) {
      if (!(await exists(LOG_FOLDER, LOG_FS))) await mkdir(LOG_FOLDER, { ...LOG_FS, recursive: true });
      folderReady = true;
    }
    await appendTextFile(file, batch.lines.join(""), LOG_FS);
  });
  waiting = batch;
  appendQueue = batch.written.catch(() => {
    folderReady = false; // the folder may be gone: look again next time
  });
  return batch.written;
}

/**
 * The repeat filter's key of a line: its level and its text as written. Values that differ only
 * past the formatter's limits give the same line, and a whole project serialised for a key (an
 * import logs several, megabytes each) cost more than the line itself and stayed in the map.
 */
const lineKey = (level: LogLevelName, formatted: string) => `${level}-${formatted}`;

/** Writes a line unless the same line (lineKey) was written within DEDUP_WINDOW. */
async function writeLine(level: LogLevelName, formatted: string): Promise<WriteOutcome> {
  const now = Date.now();
  if (!claimLine(lineKey(level, formatted), now)) return "repeated";
  const append = appendLine(logFileName(now), logLine(level, now, formatted));
  try {
    await append;
    return "written";
  } catch (err) {
    console.error("[LogManager] Failed to write to log file:", err);
    return "failed";
  }
}

// =============================================================================================
// The host's log

interface HostLogRecord {
  level: number;
  message: string;
}

let echoStarted = false;
// eslint-disable-next-line no-control-regex
const TERMINAL_COLOURS = /\x1b\[[0-9;]*m/g;

function echoHostRecord(record: HostLogRecord | null): void {
  const text = String(record?.message ?? "").replace(TERMINAL_COLOURS, "");
  switch (record?.level) {
    case LogLevel.Trace:
    case LogLevel.Debug:
      console.debug(text);
      break;
    case LogLevel.Info:
      console.info(text);
      break;
    case LogLevel.Warn:
      console.warn(text);
      break;
    case LogLevel.Error:
      console.error(text);
      break;
    default:
      console.log(text);
  }
}

/** Echoes the host's log stream, when the host publishes one, in the web view console. */
function startHostLogEcho(): void {
  if (echoStarted || !isShellApp()) return;
  echoStarted = true;
  listen<HostLogRecord>("log://log", (event) => echoHostRecord(event.payload)).catch((err) =>
    console.error("[LogManager] Failed to follow the host log:", err),
  );
}

async function sendToHost(level: LogLevelName, formatted: string): Promise<void> {
  try {
    await invoke<null>("plugin:log|log", { level: LEVEL_NUMBERS[level], message: formatted });
  } catch (err) {
    console.error("[LogManager] Failed to pass a line to the host log:", err);
  }
}

// =============================================================================================
// Error reports

export interface ErrorReport {
  exception: Error;
  extra: { logMessage: string; logContext: Record<string, unknown> };
  tags: { errorType: string; errorSource: string };
}

/** A shallow summary that keeps plain members and names the shape of nested ones. */
function summarise(obj: object): Record<string, unknown> {
  const summary: Record<string, unknown> = {};
  for (const [name, member] of Object.entries(obj)) {
    if (
      member === null ||
      typeof member !== "object" ||
      member instanceof Date ||
      member instanceof RegExp
    ) {
      summary[name] = member;
    } else if (Array.isArray(member)) {
      summary[`${name}_length`] = member.length;
    } else {
      summary[`${name}_type`] = "object";
    }
  }
  return summary;
}

/** The area a message names in its first bracketed tag ("[packaging] ..." gives "packaging"). */
export function errorSource(message: string): string {
  const end = message.indexOf("]");
  return end < 0 ? "unknown" : message.slice(0, end).replace(/\[/g, "");
}

export function errorReport(message: string, values: readonly unknown[]): ErrorReport {
  const exception = (values.find((v) => v instanceof Error) as Error | undefined) ?? new Error(message);
  const logContext: Record<string, unknown> = {};
  let position = 0;
  for (const value of values) {
    if (value instanceof Error) continue;
    position += 1;
    if (value === null || typeof value !== "object") {
      logContext[`value_${position}`] = value;
    } else if (position <= 3) {
      try {
        logContext[`object_${position}`] = summarise(value);
      } catch (err) {
        logContext[`error_parsing_object_${position}`] = String(err);
      }
    }
  }
  return {
    exception,
    extra: { logMessage: message, logContext },
    tags: { errorType: exception.name, errorSource: errorSource(message) },
  };
}

function reportError(message: string, values: readonly unknown[]): void {
  try {
    const report = errorReport(message, values);
    reportException(report.exception, { extra: report.extra, tags: report.tags });
  } catch (err) {
    console.error("[LogManager] Failed to send error to Sentry:", err);
    const text = "[LogManager] Failed to send error to Sentry";
    const formatted = formatMessage(text, [err]);
    void writeLine("error", formatted);
  }
}

// =============================================================================================
// Log calls

const busy = new Set<string>();

// The text of the line logged last, for the caller that shows the same line again at once (the
// store's in-app log): an import logs whole records, and formatting one costs as much as the
// rest of the line's way to the file.
let lastLine: { message: string; values: readonly unknown[]; text: string } | null = null;

/**
 * formatMessage(message, values), taken from the call just logged when it had the same message
 * and the same values.
 */
export function formattedLine(message: string, values: readonly unknown[]): string {
  const last = lastLine;
  const same =
    last?.message === message && last.values.length === values.length && last.values.every((value, i) => value === values[i]);
  return same ? last.text : formatMessage(message, values);
}

async function logCall(level: LogLevelName, message: string, values: unknown[]): Promise<void> {
  if (level === "error") reportError(message, values);
  // Values are part of the call key only for debug lines, which repeat per entry during
  // imports; a debug line's call key is its repeat filter key.
  const text = formatMessage(message, values);
  lastLine = { message, values, text };
  const callKey = level === "debug" ? lineKey(level, text) : `${level}-${message}`;
  if (busy.has(callKey)) return;
  busy.add(callKey);
  try {
    startHostLogEcho();
    const outcome = await writeLine(level, text);
    const inShell = isShellApp();
    if (level === "error" && !inShell) {
      // Outside the app no file can be written, so the console is the only place it shows.
      if (outcome !== "repeated") console.error(text);
    } else if (outcome === "written" && inShell && level !== "debug") {
      // The host's log keeps error, warn and info only: a debug line (an import logs whole
      // records at this level) would cross the channel to be dropped there.
      await sendToHost(level, text);
    }
  } catch (err) {
    console.error("[LogManager] Log call failed:", err);
  } finally {
    busy.delete(callKey);
  }
}

/** Logs at debug level. Callers need not wait; the promise never rejects. */
export function debug(message: string, ...rest: unknown[]): Promise<void> {
  return logCall("debug", message, rest);
}

export function info(message: string, ...rest: unknown[]): Promise<void> {
  return logCall("info", message, rest);
}

export function warn(message: string, ...rest: unknown[]): Promise<void> {
  return logCall("warn", message, rest);
}

/** Logs at error level and reports the error (the first error value, else the message). */
export function error(message: string, ...rest: unknown[]): Promise<void> {
  return logCall("error", message, rest);
}

/** Forgets repeated lines, busy calls and the host-log subscription, as at a fresh start. */
export function resetLoggerState(): void {
  lastWritten.clear();
  lastLine = null;
  busy.clear();
  appendQueue = Promise.resolve();
  waiting = null;
  folderReady = false;
  echoStarted = false;
}
