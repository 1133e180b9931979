// Errors that reach the UI: logged, added to the in-app log, shown as a toast and, for errors
// that broke rendering, followed by a restart of the app. Nothing here ever throws.
import { toast } from "sonner";
import { isShellApp } from "../shell/core";
import { process } from "../shell/services";
import { appStoreState } from "./crashReporter";
import { error } from "./logger";

export type { AppStoreLink, AppStoreView } from "./crashReporter";

/** How long the user can read the toast before a broken UI restarts. */
export const RESTART_DELAY_MS = 5000;

/** Contexts of the callers, as they appear in the logs. */
export const ERROR_CONTEXTS = {
  renderFallback: "[ErrorFallback] Render error",
  boundaryCaught: "[ErrorHandler] Boundary caught",
  uncaughtError: "[GlobalErrorHandler] Unhandled error",
  unhandledRejection: "[GlobalErrorHandler] Unhandled promise rejection",
} as const;

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** Logs the error and adds it to the in-app log (no toast, no restart). */
function record(context: string, err: unknown): void {
  void error(context, err);
  try {
    appStoreState()?.addError?.(context, errorText(err));
  } catch (failure) {
    console.error("Failed to add error to app store:", failure);
  }
}

function showToast(): void {
  try {
    const t = appStoreState()?.t;
    toast.error(t ? t("bw.unknownError") : "An error occurred");
  } catch (failure) {
    console.error("Failed to show error toast:", failure);
  }
}

export function handleUIError(context: string, err: unknown, restart = false): void {
  try {
    record(context, err);
    showToast();
    if (restart && isShellApp()) {
      setTimeout(() => {
        process.relaunch().catch((failure) => console.error("Failed to restart app:", failure));
      }, RESTART_DELAY_MS);
    }
  } catch (failure) {
    console.error("[ErrorHandler] Failed to handle an error:", failure);
  }
}

// The error boundary of the UI shell and the global error page call these.

/** The boundary renders its fallback. */
export function onRenderFallback(err: unknown): void {
  handleUIError(ERROR_CONTEXTS.renderFallback, err);
}

/** The boundary caught an error thrown while rendering: the UI is broken, so restart. */
export function onBoundaryCaught(err: unknown): void {
  handleUIError(ERROR_CONTEXTS.boundaryCaught, err, true);
}

// =============================================================================================
// Global handlers

let uninstall: (() => void) | null = null;

/**
 * Logs uncaught errors and unhandled rejections of the page (no toast, no restart). Installing
 * twice keeps one set of handlers. Returns the function that removes them.
 */
export function installGlobalErrorHandlers(target: Window = window): () => void {
  if (uninstall) return uninstall;
  const onError = (event: ErrorEvent) => {
    record(ERROR_CONTEXTS.uncaughtError, event.error ?? new Error(event.message));
  };
  const onRejection = (event: PromiseRejectionEvent) => {
    record(ERROR_CONTEXTS.unhandledRejection, event.reason ?? new Error("Unknown promise rejection"));
  };
  target.addEventListener("error", onError);
  target.addEventListener("unhandledrejection", onRejection);
  uninstall = () => {
    target.removeEventListener("error", onError);
    target.removeEventListener("unhandledrejection", onRejection);
    uninstall = null;
  };
  return uninstall;
}
