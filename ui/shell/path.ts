// Path service. Folder lookups come from the host; the pure path arithmetic is POSIX and done
// here, as the host runs on Linux.
import { invoke, shellConfig } from "./core";

export const sep = "/";

const resolveDirectory = (directory: string) =>
  invoke<string>("plugin:path|resolve_directory", { directory });

// The data folder is fixed when the host starts and comes with the page's configuration; every
// path the app builds starts with it, so it costs no round trip. The host is asked only when
// the configuration lacks it.
const dataDirectory = async (directory: "AppData" | "AppLocalData") =>
  shellConfig()?.appDataDir || resolveDirectory(directory);

export const appDataDir = () => dataDirectory("AppData");
export const appLocalDataDir = () => dataDirectory("AppLocalData");
export const downloadDir = () => resolveDirectory("Download");
export const homeDir = () => resolveDirectory("Home");
export const appLogDir = () => resolveDirectory("AppLog");

export function normalize(path: string): string {
  if (path === "") return ".";
  const absolute = path.startsWith("/");
  const trailing = path.endsWith("/");
  const out: string[] = [];
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      if (out.length && out[out.length - 1] !== "..") out.pop();
      else if (!absolute) out.push("..");
      continue;
    }
    out.push(part);
  }
  let result = (absolute ? "/" : "") + out.join("/");
  if (trailing && out.length) result += "/";
  return result || (absolute ? "/" : ".");
}

export function join(...parts: string[]): string {
  const nonEmpty = parts.filter((p) => p !== "");
  return nonEmpty.length ? normalize(nonEmpty.join("/")) : ".";
}

export function isAbsolute(path: string): boolean {
  return path.startsWith("/");
}

export function resolve(...parts: string[]): string {
  let result = "";
  for (let i = parts.length - 1; i >= 0 && !isAbsolute(result); i--) {
    if (parts[i]) result = result ? `${parts[i]}/${result}` : parts[i];
  }
  return normalize(isAbsolute(result) ? result : `/${result}`).replace(/(.)\/$/, "$1");
}

export function basename(path: string, ext?: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const base = trimmed.slice(trimmed.lastIndexOf("/") + 1);
  return ext && base.endsWith(ext) && base !== ext ? base.slice(0, -ext.length) : base;
}

export function dirname(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  const index = trimmed.lastIndexOf("/");
  if (index < 0) return ".";
  return index === 0 ? "/" : trimmed.slice(0, index);
}

/** Extension without the dot ("png"), "" when there is none. */
export function extname(path: string): string {
  const base = basename(path);
  const dot = base.lastIndexOf(".");
  return dot > 0 ? base.slice(dot + 1) : "";
}
