// The only door from the UI to the host. Everything else in the UI calls the host through
// this module (or the typed service modules beside it), so tests can swap the backend.

export type InvokeArgs = Record<string, unknown>;

/** A host rejection: the page receives the host's message as a plain string. */
export type InvokeRejection = string;

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (event: ShellEvent<T>) => void;
export type UnlistenFn = () => void;

/** Values the host hands the page at load. Never holds a secret. */
export interface ShellConfig {
  appName: string;
  version: string;
  identifier: string;
  platform: string;
  appDataDir: string;
  downloadDir: string;
  apiUrl: string;
  uuidUrl: string;
  updateUrl: string;
  helpUrl: string;
  chatUrl: string;
  sourceUrl: string;
  automation: boolean;
}

export interface ShellBackend {
  invoke<T>(cmd: string, args?: InvokeArgs): Promise<T>;
  /** Sends raw bytes beside the arguments; answers JSON or raw bytes (Uint8Array). */
  invokeBinary<T>(cmd: string, args: InvokeArgs, body: Uint8Array): Promise<T>;
  listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<void>;
  convertFileSrc(path: string): string;
  config(): ShellConfig | null;
}

interface NativeBridge {
  token: string;
  config: ShellConfig;
  listeners: Map<string, Set<EventHandler<unknown>>>;
  dispatch(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    __STOWMARK__?: NativeBridge;
  }
}

const IPC_BASE = "/__ipc/";

async function readReply<T>(response: Response): Promise<T> {
  if (!response.ok) {
    throw (await response.text()) as InvokeRejection;
  }
  const type = response.headers.get("content-type") ?? "";
  if (type.startsWith("application/octet-stream")) {
    return new Uint8Array(await response.arrayBuffer()) as T;
  }
  const text = await response.text();
  return (text.length ? JSON.parse(text) : null) as T;
}

/** The backend of the real app: fetch to the page's own origin, answered by the host. */
export function createNativeBackend(bridge: NativeBridge): ShellBackend {
  const post = async <T>(cmd: string, body: BodyInit, headers: Record<string, string>) => {
    let response: Response;
    try {
      response = await fetch(IPC_BASE + encodeURIComponent(cmd), {
        method: "POST",
        body,
        headers: { "X-Stowmark-Token": bridge.token, ...headers },
      });
    } catch (err) {
      throw `ipc transport failed for ${cmd}: ${String(err)}` as InvokeRejection;
    }
    return readReply<T>(response);
  };
  return {
    invoke: (cmd, args = {}) =>
      post(cmd, JSON.stringify(args), { "Content-Type": "application/json" }),
    invokeBinary: (cmd, args, body) =>
      post(cmd, body as BodyInit, {
        "Content-Type": "application/octet-stream",
        "X-Stowmark-Args": encodeURIComponent(JSON.stringify(args)),
      }),
    async listen<T>(event: string, handler: EventHandler<T>) {
      let set = bridge.listeners.get(event);
      if (!set) {
        set = new Set();
        bridge.listeners.set(event, set);
      }
      const h = handler as EventHandler<unknown>;
      set.add(h);
      return () => {
        set?.delete(h);
      };
    },
    async emit(event, payload) {
      // Page-to-page events stay in the page; the host is told too so it can route them.
      bridge.dispatch(event, payload ?? null);
      await post("plugin:event|emit", JSON.stringify({ event, payload: payload ?? null }), {
        "Content-Type": "application/json",
      });
    },
    convertFileSrc: (path) => "asset://localhost/" + encodeURIComponent(path),
    config: () => bridge.config,
  };
}

/** Outside the shell (a plain browser in development): every host call is refused. */
export function createBrowserBackend(): ShellBackend {
  const refuse = async (cmd: string): Promise<never> => {
    throw `${cmd} is not available outside the desktop app` as InvokeRejection;
  };
  const listeners = new Map<string, Set<EventHandler<unknown>>>();
  return {
    invoke: (cmd) => refuse(cmd),
    invokeBinary: (cmd) => refuse(cmd),
    async listen<T>(event: string, handler: EventHandler<T>) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler as EventHandler<unknown>);
      return () => set.delete(handler as EventHandler<unknown>);
    },
    async emit(event, payload) {
      listeners.get(event)?.forEach((h) => h({ event, payload: payload ?? null }));
    },
    convertFileSrc: (path) => path,
    config: () => null,
  };
}

let backend: ShellBackend | null = null;

function current(): ShellBackend {
  if (!backend) {
    const bridge = typeof window !== "undefined" ? window.__STOWMARK__ : undefined;
    backend = bridge ? createNativeBackend(bridge) : createBrowserBackend();
  }
  return backend;
}

/** Replaces the backend (tests install a fake one). Returns the previous backend. */
export function setShellBackend(next: ShellBackend | null): ShellBackend | null {
  const previous = backend;
  backend = next;
  return previous;
}

/** True inside the desktop app: the host's bridge object is present. */
export function isShellApp(): boolean {
  return typeof window !== "undefined" && window.__STOWMARK__ !== undefined;
}

export function invoke<T>(cmd: string, args?: InvokeArgs): Promise<T> {
  return current().invoke<T>(cmd, args);
}

export function invokeBinary<T>(cmd: string, args: InvokeArgs, body: Uint8Array): Promise<T> {
  return current().invokeBinary<T>(cmd, args, body);
}

export function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  return current().listen<T>(event, handler);
}

export function unlisten(fn: UnlistenFn): void {
  fn();
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return current().emit(event, payload);
}

/** An URL the page can load a local file from (served by the host's asset scheme). */
export function convertFileSrc(path: string): string {
  return current().convertFileSrc(path);
}

export function shellConfig(): ShellConfig | null {
  return current().config();
}
