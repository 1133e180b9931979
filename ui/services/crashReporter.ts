// The page's crash reporter. Reports never leave the page over the network: every envelope
// and breadcrumb is handed to the host's crash-report bridge, whose native client holds the
// real report address and sends them. The page's client therefore carries only a placeholder
// address that is never contacted, so no access key is ever part of the page.
import * as Sentry from "@sentry/browser";
import type { Breadcrumb, BrowserOptions, ErrorEvent } from "@sentry/browser";
import { invoke, shellConfig } from "../shell/core";
import { homeDir } from "../shell/path";
import { app, os } from "../shell/services";

/** Never contacted (".invalid" never resolves); the host's client sends what the bridge receives. */
export const PLACEHOLDER_DSN = "https://placeholder@crash-bridge.invalid/1";

type TransportOptions = Parameters<typeof Sentry.createTransport>[0];
type Transport = ReturnType<typeof Sentry.createTransport>;

// ---------------------------------------------------------------------------------------------
// The application store, seen only through the members the reports and the error handling
// read. The store registers itself at start-up (the store imports the logger, so importing the
// store from here would make a cycle).

export interface ProjectSnapshot {
  uuid?: unknown;
  dateCreated?: unknown;
  dateUpdated?: unknown;
  packType?: unknown;
  creationType?: unknown;
  skinPack?: unknown;
  worldPack?: unknown;
  dynamicWorldPack?: unknown;
  texturePack?: unknown;
  addonPack?: unknown;
  initialAnalyzeResult?: unknown;
  packAnalysis?: unknown;
  arts?: unknown;
  paths?: unknown;
}

export interface AppStoreView {
  loaded?: boolean;
  language?: string;
  debug?: boolean;
  deleteProjectEveryTime?: number;
  autoImportPackIcon?: boolean;
  autoImportFile?: boolean;
  animatedLayout?: boolean;
  defaultPartnerArtEnabled?: boolean;
  project?: ProjectSnapshot | null;
  isLanguageLoaded?: boolean;
  // Method syntax keeps these assignable from the store's own, more precise signatures.
  addError?(message: string, ...rest: unknown[]): unknown;
  t?(key: string): string;
}

export interface AppStoreLink {
  getState(): AppStoreView;
}

let appStore: AppStoreLink | null = null;

/** Lets the reports and the error handling read the store (call once the store exists). */
export function attachAppStore(store: AppStoreLink | null): void {
  appStore = store;
}

export function appStoreState(): AppStoreView | null {
  return appStore ? appStore.getState() : null;
}

// ---------------------------------------------------------------------------------------------
// Home folder scrubbing: paths in reports show the user's home folder as "~".

const MAX_COPY_DEPTH = 12;

/** A JSON-safe copy of `value` with the home folder written as "~" in every string. */
export function scrubHome<T>(value: T, home: string | null): T {
  const prefix = home ? home.replace(/\/+$/, "") : "";
  const seen = new WeakSet<object>();
  const copy = (v: unknown, depth: number): unknown => {
    if (typeof v === "string") {
      if (!prefix) return v;
      return v === prefix ? "~" : v.split(prefix + "/").join("~/");
    }
    if (typeof v === "bigint") return `${v}n`;
    if (typeof v === "function" || typeof v === "symbol") return undefined;
    if (v === null || typeof v !== "object") return v;
    if (seen.has(v)) return "[Circular ~]";
    if (depth >= MAX_COPY_DEPTH) return Array.isArray(v) ? "[Array]" : "[Object]";
    seen.add(v);
    let out: unknown;
    if (Array.isArray(v)) {
      out = v.map((item) => copy(item, depth + 1));
    } else if (v instanceof Date) {
      out = v.toISOString();
    } else {
      const obj: Record<string, unknown> = {};
      for (const [k, member] of Object.entries(v)) obj[k] = copy(member, depth + 1);
      out = obj;
    }
    seen.delete(v);
    return out;
  };
  return copy(value, 0) as T;
}

// ---------------------------------------------------------------------------------------------
// Facts about the app and the machine, asked once from the shell.

export interface AppFacts {
  appName?: string;
  version?: string;
  shellVersion?: string;
  osType?: string;
  platform?: string;
  osVersion?: string;
  arch?: string;
  home?: string;
}

let factsPromise: Promise<AppFacts> | null = null;

const settled = <T>(p: Promise<T>) => p.then((v) => v, () => undefined);

function appFacts(): Promise<AppFacts> {
  if (!factsPromise) {
    factsPromise = (async () => {
      const config = shellConfig();
      const [appName, version, shellVersion, osType, platform, osVersion, arch, home] =
        await Promise.all([
          config?.appName ? Promise.resolve(config.appName) : settled(app.getName()),
          config?.version ? Promise.resolve(config.version) : settled(app.getVersion()),
          settled(app.getShellVersion()),
          settled(os.type()),
          config?.platform ? Promise.resolve(config.platform) : settled(os.platform()),
          settled(os.version()),
          settled(os.arch()),
          settled(homeDir()),
        ]);
      return { appName, version, shellVersion, osType, platform, osVersion, arch, home };
    })();
  }
  return factsPromise;
}

// ---------------------------------------------------------------------------------------------
// Enrichment: app, machine, settings and project facts added to every report.

function settingsContext(state: AppStoreView): Record<string, unknown> {
  return {
    language: state.language,
    debug_mode: state.debug,
    delete_project_days: state.deleteProjectEveryTime,
    auto_import_icon: state.autoImportPackIcon,
    auto_import_file: state.autoImportFile,
    animated_layout: state.animatedLayout,
    default_art_enabled: state.defaultPartnerArtEnabled,
  };
}

function projectContext(project: ProjectSnapshot): Record<string, unknown> {
  return {
    uuid: project.uuid,
    date_created: project.dateCreated,
    date_updated: project.dateUpdated,
    pack_type: project.packType,
    creation_type: project.creationType,
    has_skin_pack: Boolean(project.skinPack),
    has_world_pack: Boolean(project.worldPack),
    has_dynamic_world_pack: Boolean(project.dynamicWorldPack),
    has_texture_pack: Boolean(project.texturePack),
    has_addon_pack: Boolean(project.addonPack),
    initial_analyze: project.initialAnalyzeResult,
    pack_analysis: project.packAnalysis,
    arts: project.arts,
    paths: project.paths,
  };
}

/** Adds the app, machine, settings and project facts; never fails the report. */
export async function enrichEvent(event: ErrorEvent): Promise<ErrorEvent> {
  let home: string | null = null;
  try {
    const facts = await appFacts();
    home = facts.home ?? null;
    if (facts.appName && facts.version) event.release = `${facts.appName}@${facts.version}`;
    const tags: Record<string, unknown> = { ...event.tags };
    tags.app_version = facts.version;
    tags.os_platform = facts.platform;
    delete tags.server_name;
    delete event.server_name;
    const contexts: Record<string, Record<string, unknown> | undefined> = { ...event.contexts };
    contexts.app = {
      app_name: facts.appName,
      app_version: facts.version,
      shell_version: facts.shellVersion,
    };
    contexts.os = {
      name: facts.osType,
      platform: facts.platform,
      version: facts.osVersion,
      arch: facts.arch,
    };
    const state = appStoreState();
    if (state?.loaded) {
      contexts.app_settings = settingsContext(state);
      tags.language = state.language;
    }
    if (state?.project) {
      contexts.current_project = projectContext(state.project);
      tags.project_pack_type = state.project.packType;
    }
    event.tags = tags as ErrorEvent["tags"];
    event.contexts = contexts as ErrorEvent["contexts"];
  } catch (err) {
    console.error("Error enriching Sentry event:", err);
  }
  return scrubHome(event, home);
}

// ---------------------------------------------------------------------------------------------
// The bridge to the host: a transport and a breadcrumb hook sharing one "hand-over failed" flag.

// The home folder for breadcrumbs, which are handed over synchronously.
let cachedHome: string | null = null;

const IPC_PATH = "/__ipc/"; // where the shell's own requests go (see ui/shell/core.ts)

/** True for requests of the shell's own bridge, whose breadcrumbs would only echo themselves. */
export function isBridgeRequest(url: unknown): boolean {
  if (typeof url !== "string") return false;
  if (url.startsWith("ipc://")) return true;
  if (/^https?:\/\/ipc\.localhost(?:[/:?#]|$)/i.test(url)) return true;
  if (url.startsWith(IPC_PATH)) return true;
  if (typeof location === "undefined") return false;
  try {
    const parsed = new URL(url, location.href);
    return parsed.origin === location.origin && parsed.pathname.startsWith(IPC_PATH);
  } catch {
    return false;
  }
}

export interface HostBridge {
  readonly failed: boolean;
  makeTransport(options: TransportOptions): Transport;
  beforeBreadcrumb(breadcrumb: Breadcrumb): null;
}

/** A bridge whose first failed hand-over switches it off for the rest of the run. */
export function createHostBridge(): HostBridge {
  let failed = false;
  const fail = (what: string, err: unknown) => {
    // Set first: writing to the console makes a breadcrumb of its own.
    failed = true;
    console.error(`[CrashReporter] Failed to hand a ${what} to the host, reporting is off:`, err);
  };
  return {
    get failed() {
      return failed;
    },
    makeTransport(options) {
      return Sentry.createTransport(options, async (request) => {
        if (!failed) {
          const envelope =
            typeof request.body === "string" ? request.body : new TextDecoder().decode(request.body);
          try {
            await invoke<null>("plugin:sentry|envelope", { envelope });
          } catch (err) {
            fail("report", err);
          }
        }
        // The host's client does the sending; the page's client must never retry or back off.
        return { statusCode: 200 };
      });
    },
    beforeBreadcrumb(breadcrumb) {
      if (failed || isBridgeRequest(breadcrumb.data?.url)) return null;
      let copy: Breadcrumb;
      try {
        copy = scrubHome(breadcrumb, cachedHome);
      } catch {
        return null;
      }
      invoke<null>("plugin:sentry|breadcrumb", { breadcrumb: copy }).catch((err) => {
        if (!failed) fail("breadcrumb", err);
      });
      // The host keeps the breadcrumbs; the page's client keeps none.
      return null;
    },
  };
}

// ---------------------------------------------------------------------------------------------
// The page's client.

let started = false;

export function crashReporterOptions(bridge: HostBridge): BrowserOptions {
  const config = shellConfig();
  return {
    dsn: PLACEHOLDER_DSN,
    enabled: true,
    environment: "production",
    release: config ? `${config.appName}@${config.version}` : undefined,
    tracesSampleRate: 1,
    // Personal data stays out of reports, as on the host.
    sendDefaultPii: false,
    debug: false,
    normalizeDepth: 10,
    maxValueLength: 1000,
    // No release-health sessions from the page: the host tracks the run's session.
    integrations: (defaults) => defaults.filter((i) => i.name !== "BrowserSession"),
    transport: (options) => bridge.makeTransport(options),
    beforeBreadcrumb: (breadcrumb) => bridge.beforeBreadcrumb(breadcrumb),
    beforeSend: (event) => enrichEvent(event),
  };
}

/** Starts the page's crash reporter; later calls do nothing. */
export function initCrashReporter(): void {
  if (started) return;
  started = true;
  Sentry.init(crashReporterOptions(createHostBridge()));
  void appFacts().then((facts) => {
    cachedHome = facts.home ?? null;
  });
}

export interface ReportContext {
  extra?: Record<string, unknown>;
  tags?: Record<string, string>;
}

/** Sends one error report (dropped quietly before `initCrashReporter` has run). */
export function reportException(exception: unknown, context: ReportContext = {}): void {
  Sentry.captureException(exception, { extra: context.extra, tags: context.tags });
}
