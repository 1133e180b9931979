// Usage analytics: small named events posted to the application's API server. Analytics never
// get in the caller's way: failures are logged and reported, never raised.
import { shellConfig } from "../shell/core";
import { commands } from "../shell/commands";
import { app, httpFetch, os } from "../shell/services";
import { reportException } from "./crashReporter";
import { debug, error } from "./logger";

/** Every event the app sends, with the value it carries. */
export interface AnalyticsEvents {
  /** The language chosen from the system locale when the settings file has none. */
  language: string;
  deleteProjectEveryTime: number;
  debugMode: boolean;
  defaultPartnerArt: boolean;
  autoImportPackIcon: boolean;
  autoImportFile: boolean;
  animatedLayout: boolean;
  /** The project's pack type, after each packaging run, successful or not. */
  exportedPackagedType: string;
}

export type AnalyticsEventName = keyof AnalyticsEvents;

export interface AnalyticsEvent<N extends AnalyticsEventName = AnalyticsEventName> {
  name: N;
  value: AnalyticsEvents[N];
  nativeId: string;
  appVersion: string;
}

export const DEVICE_ID_KEY = "device_native_id";
const REQUEST_TIMEOUT_MS = 10_000;

// =============================================================================================
// Device identity

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

function remember(id: string): string {
  try {
    storage()?.setItem(DEVICE_ID_KEY, id);
  } catch {
    // A full or blocked storage only means the identity is asked again next run.
  }
  return id;
}

/** Base64 of the text's UTF-8 bytes (host names need not be ASCII). */
function base64(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

async function nativeDeviceId(): Promise<string | null> {
  try {
    const id = await commands.getDeviceUniqueId();
    if (typeof id === "string" && id.length > 0) {
      void debug("[Analytics] Got Native ID from the host", id);
      return id;
    }
    void debug("[Analytics] The host gave no Native ID");
  } catch (err) {
    void debug("[Analytics] Failed to get Native ID from the host", err);
  }
  return null;
}

async function systemDeviceId(): Promise<string> {
  const [platform, arch, hostname, version] = await Promise.all([
    os.platform(),
    os.arch(),
    os.hostname(),
    os.version(),
  ]);
  return "device-" + base64([platform, arch, hostname, version].join("-"));
}

/** The identity sent with every event, kept across runs in local storage. */
export async function getDeviceId(): Promise<string> {
  const stored = storage()?.getItem(DEVICE_ID_KEY);
  if (stored) return stored;
  const native = await nativeDeviceId();
  if (native) {
    remember(native);
    void debug("[Analytics] Stored Native ID in localStorage");
    return native;
  }
  try {
    return remember(await systemDeviceId());
  } catch (err) {
    void error("[Analytics] All device ID methods failed, using random UUID", err);
    return remember(`fallback-${crypto.randomUUID()}`);
  }
}

// =============================================================================================
// Sending

async function appVersionText(): Promise<string> {
  const [platform, arch, version] = await Promise.all([os.platform(), os.arch(), app.getVersion()]);
  return `${platform}-${arch}@${version}`;
}

class AnalyticsRequestError extends Error {
  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`The analytics server answered with status ${status}`);
    this.name = "AnalyticsRequestError";
  }
}

const apiServer = () => shellConfig()?.apiUrl ?? "";

/**
 * Sends one event to "/analytics" of the API server. `serverUrl` only switches tracking off
 * when empty: the host's HTTP service reaches no server but the configured one. Resolves when
 * done; never rejects.
 */
export async function trackAnalytic<N extends AnalyticsEventName>(
  name: N,
  value: AnalyticsEvents[N],
  serverUrl: string = apiServer(),
): Promise<void> {
  if (!serverUrl) {
    await error("[Analytics] No analytics URL configured, skipping tracking");
    return;
  }
  try {
    const event: AnalyticsEvent<N> = {
      name,
      value,
      nativeId: await getDeviceId(),
      appVersion: await appVersionText(),
    };
    const response = await httpFetch({
      method: "POST",
      url: `${apiServer().replace(/\/+$/, "")}/analytics`,
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(event),
      timeout: REQUEST_TIMEOUT_MS,
    });
    if (response.status < 200 || response.status >= 300) {
      throw new AnalyticsRequestError(response.status, response.body);
    }
  } catch (err) {
    const message = `[Analytics] Failed to send '${name}' analytics`;
    const replyBody = err instanceof AnalyticsRequestError ? err.body : undefined;
    // One after the other: concurrent error lines with the same text would be merged into one.
    await error(message, replyBody);
    await error(message, err);
    reportException(err, { extra: { name, value } });
  }
}

export interface Analytics {
  track: typeof trackAnalytic;
}

const analytics: Analytics = { track: trackAnalytic };

/** For screens: `const { track } = useAnalytics(); track("debugMode", true);` */
export function useAnalytics(): Analytics {
  return analytics;
}
