// Small shell services: operating system, application, dialogs, clipboard, process, opener,
// window and the host-side HTTP fetch.
import { invoke, listen, type UnlistenFn } from "./core";

export const os = {
  platform: () => invoke<string>("plugin:os|platform"),
  family: () => invoke<string>("plugin:os|family"),
  type: () => invoke<string>("plugin:os|os_type"),
  arch: () => invoke<string>("plugin:os|arch"),
  version: () => invoke<string>("plugin:os|version"),
  hostname: () => invoke<string>("plugin:os|hostname"),
  /** BCP-47 tag such as "fr-CA", or null when the environment names none. */
  locale: () => invoke<string | null>("plugin:os|locale"),
  exeExtension: () => invoke<string>("plugin:os|exe_extension"),
};

export const app = {
  getName: () => invoke<string>("plugin:app|name"),
  getVersion: () => invoke<string>("plugin:app|version"),
  getIdentifier: () => invoke<string>("plugin:app|identifier"),
  getShellVersion: () => invoke<string>("plugin:app|shell_version"),
  getBundleType: () => invoke<string>("plugin:app|bundle_type"),
};

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: false;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

export interface ConfirmOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
  cancelLabel?: string;
}

export const dialog = {
  /** The chosen path (readable for the rest of the run) or null when cancelled. */
  open: (o: OpenDialogOptions = {}) => invoke<string | null>("plugin:dialog|open", { ...o }),
  /** The chosen path (asks before replacing a file) or null when cancelled. */
  save: (o: SaveDialogOptions = {}) => invoke<string | null>("plugin:dialog|save", { ...o }),
  ask: (message: string, o: ConfirmOptions = {}) =>
    invoke<boolean>("plugin:dialog|ask", { message, ...o }),
  confirm: (message: string, o: ConfirmOptions = {}) =>
    invoke<boolean>("plugin:dialog|confirm", { message, ...o }),
  message: (message: string, o: { title?: string; kind?: MessageKind } = {}) =>
    invoke<null>("plugin:dialog|message", { message, ...o }),
};

export const clipboard = {
  readText: () => invoke<string>("plugin:clipboard|read_text"),
  writeText: (text: string) => invoke<null>("plugin:clipboard|write_text", { text }),
};

export const process = {
  exit: (code = 0) => invoke<null>("plugin:process|exit", { code }),
  relaunch: () => invoke<null>("plugin:process|restart"),
};

/** Opens an http(s), mailto or tel address with the system's handler. */
export const openUrl = (path: string) => invoke<null>("plugin:shell|open", { path });

export const appWindow = {
  minimize: () => invoke<null>("plugin:window|minimize"),
  toggleMaximize: () => invoke<null>("plugin:window|toggle_maximize"),
  isMaximized: () => invoke<boolean>("plugin:window|is_maximized"),
  isFullscreen: () => invoke<boolean>("plugin:window|is_fullscreen"),
  isFocused: () => invoke<boolean>("plugin:window|is_focused"),
  close: () => invoke<null>("plugin:window|close"),
  show: () => invoke<null>("plugin:window|show"),
  setFocus: () => invoke<null>("plugin:window|set_focus"),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  onResized: (handler: (size: { width: number; height: number }) => void): Promise<UnlistenFn> =>
    listen<{ width: number; height: number }>("window://resized", (e) => handler(e.payload)),
};

export interface HttpRequest {
  method?: string;
  url: string;
  headers?: Record<string, string>;
  body?: string;
  /** Milliseconds; the host caps it at 10 s. */
  timeout?: number;
}

export interface HttpResponse {
  status: number;
  headers: Record<string, string>;
  body: string;
}

/** Host-side fetch, limited to the configured endpoints (API, UUID service, versions). */
export const httpFetch = (request: HttpRequest) =>
  invoke<HttpResponse>("plugin:http|fetch", { method: "GET", ...request });
