// An in-memory stand-in for the host, for tests: a file system answering the "plugin:fs|..."
// operations as ui/shell/fs.ts sends them, the path service, scripted commands and HTTP
// replies. File times come from Date.now(), so vi.useFakeTimers() controls them.
import {
  setShellBackend,
  type EventHandler,
  type InvokeArgs,
  type ShellBackend,
  type ShellConfig,
  type UnlistenFn,
} from "../core";
import { type BatchRead, encodeBatchAnswer } from "../batchAnswer";
import type { DirEntry, FileInfo, TreeEntry } from "../fs";
import type { HttpRequest, HttpResponse } from "../services";
import { dirname, join, normalize } from "../path";

interface FileNode {
  kind: "file";
  data: Uint8Array;
  mtime: number;
}
interface DirNode {
  kind: "dir";
  mtime: number;
}
type Node = FileNode | DirNode;

export type CommandHandler = (args: InvokeArgs) => unknown;
export type HttpHandler = (request: HttpRequest) => HttpResponse | Promise<HttpResponse>;

/** One call the page made, in order. `body` is set for binary calls. */
export interface RecordedCall {
  cmd: string;
  args: InvokeArgs;
  body?: Uint8Array;
}

export interface MemoryBackendOptions {
  dataDir?: string;
  downloadDir?: string;
  homeDir?: string;
  config?: Partial<ShellConfig>;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

const noEntry = (path: string) => `No such file or directory (os error 2): ${path}`;

export class MemoryBackend implements ShellBackend {
  readonly dataDir: string;
  readonly downloadDir: string;
  readonly homeDir: string;
  readonly calls: RecordedCall[] = [];
  private readonly nodes = new Map<string, Node>();
  private readonly commands = new Map<string, CommandHandler>();
  private readonly listeners = new Map<string, Set<EventHandler<unknown>>>();
  private readonly handles = new Map<number, string>();
  // The files the app's write_file calls left (renames move them along); helpers such as
  // writeText change a file behind the app's back.
  private readonly asWritten = new WeakSet<Node>();
  private nextRid = 1;
  private httpHandler: HttpHandler = (request) => {
    throw `http request refused: no reply scripted for ${request.url}`;
  };
  /** Returns an error text to make a call fail, or undefined to let it run. */
  fault: ((cmd: string, args: InvokeArgs) => string | undefined) | null = null;
  private shellConfig: ShellConfig;

  constructor(options: MemoryBackendOptions = {}) {
    this.dataDir = options.dataDir ?? "/home/tester/.local/share/StowmarkByLarkspan";
    this.downloadDir = options.downloadDir ?? "/home/tester/Downloads";
    this.homeDir = options.homeDir ?? "/home/tester";
    this.shellConfig = {
      appName: "Stowmark",
      version: "1.0.8",
      identifier: "com.larkspan.stowmark",
      platform: "linux",
      appDataDir: this.dataDir,
      downloadDir: this.downloadDir,
      apiUrl: "",
      uuidUrl: "",
      updateUrl: "",
      helpUrl: "",
      chatUrl: "",
      sourceUrl: "",
      automation: false,
      ...options.config,
    };
    this.mkdirs(this.dataDir);
  }

  // ----- test controls --------------------------------------------------------------------

  setConfig(partial: Partial<ShellConfig>): void {
    this.shellConfig = { ...this.shellConfig, ...partial };
  }

  /** Answers a named command (a plain command or any "plugin:..|.." operation). */
  onCommand(cmd: string, handler: CommandHandler): void {
    this.commands.set(cmd, handler);
  }

  onHttp(handler: HttpHandler): void {
    this.httpHandler = handler;
  }

  writeText(path: string, text: string, mtime = Date.now()): void {
    this.putFile(path, encoder.encode(text), mtime);
  }

  writeBytes(path: string, data: Uint8Array, mtime = Date.now()): void {
    this.putFile(path, data, mtime);
  }

  mkdirs(path: string, mtime = Date.now()): void {
    const parts = normalize(path).split("/").filter(Boolean);
    let current = "";
    for (const part of parts) {
      current += "/" + part;
      const node = this.nodes.get(current);
      if (!node) this.nodes.set(current, { kind: "dir", mtime });
      else if (node.kind !== "dir") throw new Error(`not a folder: ${current}`);
    }
  }

  setMtime(path: string, mtime: number): void {
    const node = this.nodes.get(normalize(path));
    if (!node) throw new Error(noEntry(path));
    node.mtime = mtime;
  }

  has(path: string): boolean {
    return this.nodes.has(normalize(path));
  }

  readText(path: string): string | undefined {
    const node = this.nodes.get(normalize(path));
    return node?.kind === "file" ? decoder.decode(node.data) : undefined;
  }

  readBytes(path: string): Uint8Array | undefined {
    const node = this.nodes.get(normalize(path));
    return node?.kind === "file" ? node.data.slice() : undefined;
  }

  /** Every path below `folder` (files and folders), sorted. */
  list(folder = "/"): string[] {
    const root = normalize(folder).replace(/\/$/, "");
    return [...this.nodes.keys()].filter((p) => p.startsWith(root + "/")).sort();
  }

  /** The calls whose name starts with `prefix` (default: every file-system call). */
  callsOf(prefix = "plugin:fs|"): RecordedCall[] {
    return this.calls.filter((call) => call.cmd.startsWith(prefix));
  }

  /** File-system calls that change something on disk. */
  writes(): RecordedCall[] {
    const changing = ["write_file", "write_json_file", "write_text_file", "write_text_files", "mkdir", "remove", "rename", "copy_file", "create", "write"];
    return this.callsOf().filter((call) => changing.includes(call.cmd.slice("plugin:fs|".length)));
  }

  dispatch(event: string, payload: unknown): void {
    this.listeners.get(event)?.forEach((handler) => handler({ event, payload }));
  }

  // ----- ShellBackend ---------------------------------------------------------------------

  async invoke<T>(cmd: string, args: InvokeArgs = {}): Promise<T> {
    return this.call<T>(cmd, args);
  }

  async invokeBinary<T>(cmd: string, args: InvokeArgs, body: Uint8Array): Promise<T> {
    return this.call<T>(cmd, args, body);
  }

  async listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
    const set = this.listeners.get(event) ?? new Set();
    this.listeners.set(event, set);
    set.add(handler as EventHandler<unknown>);
    return () => set.delete(handler as EventHandler<unknown>);
  }

  async emit(event: string, payload?: unknown): Promise<void> {
    this.dispatch(event, payload ?? null);
  }

  convertFileSrc(path: string): string {
    return "asset://localhost/" + encodeURIComponent(path);
  }

  config(): ShellConfig {
    return this.shellConfig;
  }

  // ----- internals ------------------------------------------------------------------------

  private async call<T>(cmd: string, args: InvokeArgs, body?: Uint8Array): Promise<T> {
    this.calls.push({ cmd, args, ...(body ? { body: body.slice() } : {}) });
    // Every host call is asynchronous: let other work interleave as it would in the page.
    await Promise.resolve();
    const failure = this.fault?.(cmd, args);
    if (failure !== undefined) throw failure;
    const scripted = this.commands.get(cmd);
    if (scripted) return (await scripted(args)) as T;
    const batch = await this.batch(cmd, args);
    if (batch !== undefined) return batch as T;
    if (cmd.startsWith("plugin:fs|")) return this.fs(cmd.slice("plugin:fs|".length), args, body) as T;
    if (cmd === "plugin:resources|close") {
      this.handles.delete(Number(args.rid));
      return null as T;
    }
    if (cmd === "plugin:path|resolve_directory") return this.resolveDirectory(String(args.directory)) as T;
    if (cmd === "plugin:http|fetch") return (await this.httpHandler(args as unknown as HttpRequest)) as T;
    throw `unknown command ${cmd}`;
  }

  private resolveDirectory(directory: string): string {
    switch (directory) {
      case "AppData":
      case "AppLocalData":
        return this.dataDir;
      case "Download":
        return this.downloadDir;
      case "Home":
        return this.homeDir;
      case "AppLog":
        return join(this.dataDir, "logs");
      default:
        throw `unknown directory ${directory}`;
    }
  }

  private resolve(path: unknown, baseDir: unknown): string {
    const text = String(path ?? "");
    if (baseDir === undefined || text.startsWith("/")) return normalize(text);
    return join(this.resolveDirectory(String(baseDir)), text);
  }

  private putFile(path: string, data: Uint8Array, mtime: number): void {
    const full = normalize(path);
    const parent = dirname(full);
    if (this.nodes.get(parent)?.kind !== "dir") throw noEntry(parent);
    if (this.nodes.get(full)?.kind === "dir") throw `Is a directory (os error 21): ${full}`;
    this.nodes.set(full, { kind: "file", data, mtime });
    this.touch(parent);
  }

  private touch(folder: string): void {
    const node = this.nodes.get(folder);
    if (node) node.mtime = Date.now();
  }

  private children(folder: string): string[] {
    const prefix = folder === "/" ? "/" : folder + "/";
    return [...this.nodes.keys()].filter((p) => p.startsWith(prefix) && !p.slice(prefix.length).includes("/"));
  }

  private info(node: Node): FileInfo {
    return {
      size: node.kind === "file" ? node.data.length : 0,
      mtime: node.mtime,
      isFile: node.kind === "file",
      isDirectory: node.kind === "dir",
      isSymlink: false,
    };
  }

  private entry(path: string, node: Node): DirEntry {
    return {
      name: path.slice(path.lastIndexOf("/") + 1),
      isDirectory: node.kind === "dir",
      isFile: node.kind === "file",
      isSymlink: false,
    };
  }

  private fileAt(path: string): FileNode {
    const node = this.nodes.get(path);
    if (!node) throw noEntry(path);
    if (node.kind !== "file") throw `Is a directory (os error 21): ${path}`;
    return node;
  }

  /**
   * The batch operations, answered as the host does: each item alone, through what the single
   * operation would do here (its fault and its script included), a failure kept to its item.
   */
  private async batch(cmd: string, args: InvokeArgs): Promise<unknown> {
    const reason = (err: unknown) => (err instanceof Error ? err.message : String(err));
    const one = async (single: string, singleArgs: InvokeArgs): Promise<unknown> => {
      const failure = this.fault?.(single, singleArgs);
      if (failure !== undefined) throw failure;
      const scripted = this.commands.get(single);
      if (scripted) return scripted(singleArgs);
      if (!single.startsWith("plugin:fs|")) throw `unknown command ${single}`;
      return this.fs(single.slice("plugin:fs|".length), singleArgs);
    };
    const read = async (single: string, each: InvokeArgs[]) =>
      encodeBatchAnswer(
        await Promise.all(
          each.map(async (singleArgs): Promise<BatchRead> => {
            try {
              return { kind: "bytes", bytes: (await one(single, singleArgs)) as Uint8Array };
            } catch (err) {
              const text = reason(err);
              return single === "read_archive_entry" && text.includes("not found")
                ? { kind: "missing", reason: text }
                : { kind: "failed", reason: text };
            }
          }),
        ),
      );
    switch (cmd) {
      case "plugin:fs|read_files":
        return read("plugin:fs|read_file", (args.paths as string[]).map((path) => ({ path })));
      case "read_archive_entries":
        return read(
          "read_archive_entry",
          (args.names as string[]).map((name) => ({ filePath: args.filePath, name })),
        );
      case "plugin:fs|write_text_files":
        return Promise.all(
          (args.files as Array<{ path: string; contents: string }>).map(async ({ path, contents }) => {
            try {
              await one("plugin:fs|write_text_file", { path, contents });
              return null;
            } catch (err) {
              return reason(err);
            }
          }),
        );
      default:
        return undefined;
    }
  }

  private fs(op: string, args: InvokeArgs, body?: Uint8Array): unknown {
    const path = this.resolve(args.path, args.baseDir);
    switch (op) {
      case "exists":
        return this.nodes.has(path);
      case "read_file":
        return this.fileAt(path).data.slice();
      case "read_text_file":
        return decoder.decode(this.fileAt(path).data);
      case "write_file":
      case "write_text_file": {
        const data = op === "write_file" ? (body ?? new Uint8Array()) : encoder.encode(String(args.contents ?? ""));
        if (op === "write_file" && args.spans !== undefined) {
          // As the host: the file must be the one a write (or a rename) of the app left there.
          const old = this.nodes.get(path);
          if (old?.kind !== "file" || !this.asWritten.has(old) || old.data.length !== args.fileSize) {
            throw `the file ${path} is no longer the one written last`;
          }
          const parts = (args.spans as Array<[number, number, number]>).map(([source, offset, length]) => {
            const from = source === 1 ? old.data : data;
            if (offset + length > from.length) throw `invalid args \`spans\` for command \`plugin:fs|write_file\``;
            return from.subarray(offset, offset + length);
          });
          this.putFile(path, parts.reduce((all, part) => concat(all, part), new Uint8Array()), Date.now());
        } else {
          const previous = args.append && this.nodes.get(path)?.kind === "file" ? this.fileAt(path).data : null;
          this.putFile(path, previous ? concat(previous, data) : data.slice(), Date.now());
        }
        if (op === "write_file") this.asWritten.add(this.nodes.get(path)!);
        return null;
      }
      case "write_json_file": {
        // The host lays the compact text out as JSON.stringify does with the indent.
        const value: unknown = JSON.parse(decoder.decode(body ?? new Uint8Array()));
        if (args.memberKey !== undefined) {
          // The last member comes from a file of the given size, as the host takes it.
          const file = this.nodes.get(normalize(String(args.memberFile)));
          if (file?.kind !== "file" || file.data.length !== args.memberSize) throw `the member file ${String(args.memberFile)} no longer holds the text to embed`;
          if (value === null || typeof value !== "object" || Array.isArray(value)) throw `the text for ${path} is not an object`;
          (value as Record<string, unknown>)[String(args.memberKey)] = JSON.parse(decoder.decode(file.data));
        }
        const text = JSON.stringify(value, null, Number(args.indent));
        this.putFile(path, encoder.encode(text), Date.now());
        return null;
      }
      case "mkdir": {
        if (args.recursive) this.mkdirs(path);
        else {
          if (this.nodes.has(path)) throw `File exists (os error 17): ${path}`;
          if (this.nodes.get(dirname(path))?.kind !== "dir") throw noEntry(dirname(path));
          this.nodes.set(path, { kind: "dir", mtime: Date.now() });
        }
        return null;
      }
      case "read_dir": {
        if (this.nodes.get(path)?.kind !== "dir") throw noEntry(path);
        return this.children(path).map((child) => this.entry(child, this.nodes.get(child)!));
      }
      case "read_dir_files":
        return (this.fs("read_dir_recursive", args) as TreeEntry[]).filter((entry) => entry.isFile).map((entry) => entry.path);
      case "read_dir_recursive": {
        if (this.nodes.get(path)?.kind !== "dir") throw noEntry(path);
        const walk = (folder: string): TreeEntry[] =>
          this.children(folder).flatMap((child) => {
            const node = this.nodes.get(child)!;
            const entry: TreeEntry = {
              ...this.entry(child, node),
              path: child.slice(path.length + 1),
              size: node.kind === "file" ? node.data.length : 0,
            };
            return node.kind === "dir" ? [entry, ...walk(child)] : [entry];
          });
        return walk(path);
      }
      case "stat":
      case "lstat": {
        const node = this.nodes.get(path);
        if (!node) throw noEntry(path);
        return this.info(node);
      }
      case "remove": {
        const node = this.nodes.get(path);
        if (!node) throw noEntry(path);
        const below = this.list(path);
        if (node.kind === "dir" && below.length && !args.recursive) throw `Directory not empty (os error 39): ${path}`;
        for (const child of below) this.nodes.delete(child);
        this.nodes.delete(path);
        this.touch(dirname(path));
        return null;
      }
      case "rename": {
        const from = this.resolve(args.oldPath, args.baseDir);
        const to = this.resolve(args.newPath, args.baseDir);
        const node = this.nodes.get(from);
        if (!node) throw noEntry(from);
        if (this.nodes.get(dirname(to))?.kind !== "dir") throw noEntry(dirname(to));
        const moved = [from, ...this.list(from)];
        for (const old of moved) {
          const target = to + old.slice(from.length);
          this.nodes.set(target, this.nodes.get(old)!);
          this.nodes.delete(old);
        }
        this.touch(dirname(from));
        this.touch(dirname(to));
        return null;
      }
      case "copy_file": {
        const from = this.fileAt(this.resolve(args.fromPath, args.baseDir));
        this.putFile(this.resolve(args.toPath, args.baseDir), from.data.slice(), Date.now());
        return null;
      }
      case "create":
      case "open": {
        if (op === "create" || args.truncate || !this.nodes.has(path)) this.putFile(path, new Uint8Array(), Date.now());
        const rid = this.nextRid++;
        this.handles.set(rid, path);
        return rid;
      }
      case "write": {
        const target = this.handles.get(Number(args.rid));
        if (!target) throw `bad resource id ${String(args.rid)}`;
        const data = body ?? new Uint8Array();
        this.putFile(target, concat(this.fileAt(target).data, data), Date.now());
        return data.length;
      }
      default:
        throw `unknown file-system operation ${op}`;
    }
  }
}

function concat(a: Uint8Array, b: Uint8Array): Uint8Array {
  const out = new Uint8Array(a.length + b.length);
  out.set(a, 0);
  out.set(b, a.length);
  return out;
}

interface ShellGlobal {
  window?: { __STOWMARK__?: unknown };
}

/**
 * Installs `backend` as the shell and makes the page look like it runs inside the desktop app
 * (isShellApp() tests for the host's bridge object). Returns the function that undoes both.
 */
export function installMemoryShell(backend: MemoryBackend = new MemoryBackend()): {
  backend: MemoryBackend;
  uninstall: () => void;
} {
  const global = globalThis as unknown as ShellGlobal;
  const hadWindow = "window" in global;
  const previousBridge = global.window?.__STOWMARK__;
  global.window ??= {} as ShellGlobal["window"];
  global.window!.__STOWMARK__ = { token: "memory", config: backend.config(), listeners: new Map(), dispatch() {} };
  const previous = setShellBackend(backend);
  return {
    backend,
    uninstall() {
      setShellBackend(previous);
      if (!hadWindow) delete global.window;
      else if (previousBridge === undefined) delete global.window!.__STOWMARK__;
      else global.window!.__STOWMARK__ = previousBridge;
    },
  };
}
