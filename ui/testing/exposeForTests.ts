// Under automation (the end-to-end tests drive the real app), modules are reachable from
// test scripts as window.__stowmarkTest.<name>. In normal runs nothing is exposed.
import { shellConfig } from "../shell/core";

declare global {
  interface Window {
    __stowmarkTest?: Record<string, unknown>;
  }
}

export function exposeForTests(name: string, value: unknown): void {
  if (!shellConfig()?.automation) return;
  window.__stowmarkTest = window.__stowmarkTest ?? {};
  window.__stowmarkTest[name] = value;
}
