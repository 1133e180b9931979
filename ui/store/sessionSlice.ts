// The session slice: session identity, the session file, update flags and the in-app log.
import { PackType } from "../model/enums";
import { isShellApp } from "../shell/core";
import { commands } from "../shell/commands";
import { exists, readTextFile } from "../shell/fs";
import { projectFilePath, sessionFilePath, sessionFolder } from "../services/dataPaths";
import { compactJsonBytes, compactJsonWithMember, compactJsonWithout, parseJsonObject } from "../services/jsonFiles";
import { bytesWritten, writeFileAtomicIn } from "../services/atomicWrite";
import { debug, error, formattedLine, getTime, info, warn } from "../services/logger";
import { freshImportState } from "./importState";
import { defaultViewerOptions, steveSkin } from "./skinSlice";
import { homeSidebarSteps } from "./stepsStore";
import type { SliceCreator } from "./storeTypes";

export type LogType = "ERROR" | "INFO" | "WARN" | "DEBUG";

export interface LogEntry {
  type: LogType;
  /** "[<TYPE>] " followed by the formatted message. */
  message: string;
  date: Date;
}

/** The session file's content as loaded; the host writes `uuid`, `date`, `changed`, `app_data_path`. */
export interface SessionRecord {
  uuid?: string;
  changed?: boolean;
  current_project?: unknown;
  [member: string]: unknown;
}

export interface SessionSlice {
  loadedSession: boolean;
  sessionUUID: string;
  /** Reserved; never set. */
  currentProject?: undefined;
  session: SessionRecord | null;
  packType: PackType;
  checkNewVersion: boolean;
  downloadNewVersion: boolean;
  foundNewVersion: boolean;
  outputLogs: LogEntry[];

  loadSession(): Promise<void>;
  saveAllData(): Promise<void>;
  saveSession(): Promise<void>;
  createSession(): SessionRecord;
  setOutputLogs(list: LogEntry[]): void;
  setFoundNewVersion(value: boolean): void;
  setCheckNewVersion(value: boolean): void;
  setDownloadNewVersion(value: boolean): void;
  resetSession(): void;
  addError(message: string, ...rest: unknown[]): void;
  addInfo(message: string, ...rest: unknown[]): void;
  addWarn(message: string, ...rest: unknown[]): void;
  addDebug(message: string, ...rest: unknown[]): void;
  addLogByType(type: string, message: string, ...rest: unknown[]): void;
  /** Runs `work` between a "[START]" line and an "[END]" line that gives how long it took. */
  runTimed<T>(type: string, label: string, work: () => Promise<T>): Promise<T>;
}

const LOGGERS = { ERROR: error, INFO: info, WARN: warn, DEBUG: debug } as const;

const isLogType = (type: string): type is LogType => Object.hasOwn(LOGGERS, type);

/** The host's session id; the empty string when it fails or answers something else. */
async function askSessionUUID(): Promise<string> {
  try {
    const answer = await commands.getSessionUUID();
    return typeof answer === "string" ? answer : "";
  } catch {
    return "";
  }
}

function revokeBlobUrl(url: string | undefined): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}

export const createSessionSlice: SliceCreator<SessionSlice> = (set, get) => {
  const log = (type: LogType, message: string, rest: unknown[]) => {
    void LOGGERS[type](message, ...rest);
    // The logger has just formatted the same line.
    const entry: LogEntry = { type, message: `[${type}] ${formattedLine(message, rest)}`, date: new Date() };
    set((state) => ({ outputLogs: [...state.outputLogs, entry] }));
  };

  return {
    loadedSession: false,
    sessionUUID: "",
    currentProject: undefined,
    session: null,
    packType: PackType.NONE,
    checkNewVersion: false,
    downloadNewVersion: false,
    foundNewVersion: false,
    outputLogs: [],

    async loadSession() {
      if (!isShellApp() || get().loadedSession) return;
      let uuid = get().sessionUUID;
      if (!uuid) {
        uuid = await askSessionUUID();
        set({ sessionUUID: uuid });
      }
      set({ loadedSession: true });
      if (!uuid) {
        get().addWarn("[load] [loadSession] → The host reported no session id; the session file waits for one");
        return;
      }
      const path = await sessionFilePath(uuid);
      if (await exists(path)) {
        let text: string;
        try {
          text = await readTextFile(path);
        } catch (err) {
          get().addWarn("[load] [loadSession] → Couldn't read the session file | ", path, err);
          return;
        }
        const session = parseJsonObject(text);
        if (!session) return;
        set({ session, loadedSession: true });
      } else {
        await get().saveAllData();
        set({ loadedSession: true });
      }
    },

    async saveAllData() {
      await get().saveSession();
      await get().saveProject();
    },

    async saveSession() {
      if (!isShellApp() || !get().loadedSession) return;
      let uuid = get().sessionUUID;
      if (!uuid) {
        // The host answers once its session task has run; until then there is no file to write.
        uuid = await askSessionUUID();
        if (uuid) set({ sessionUUID: uuid });
      }
      if (!uuid) {
        get().addWarn("[save] [saveSession] → No session id yet, the session file was not written");
        return;
      }
      const folder = await sessionFolder(uuid);
      // The session with the current project last, four-space indented; the host lays the text
      // out. When the project file holds the project's compact text (its save has just written
      // it), the host takes the project from there instead of a second copy over the channel.
      const path = await sessionFilePath(uuid);
      const session = get().session ?? {};
      const project = get().project;
      const projectFile = project?.uuid ? await projectFilePath(project.uuid).catch(() => null) : null;
      const projectBytes = project ? compactJsonBytes(project) : null;
      if (projectFile && projectBytes && bytesWritten(projectFile) === projectBytes) {
        const member = { key: "project", file: projectFile, size: projectBytes.length };
        try {
          await writeFileAtomicIn(folder, path, { compactJson: compactJsonWithout(session, "project"), indent: 4, member });
          return;
        } catch {
          // The project file changed meanwhile: the whole text goes.
        }
      }
      await writeFileAtomicIn(folder, path, { compactJson: compactJsonWithMember(session, "project", project), indent: 4 });
    },

    createSession() {
      return { uuid: get().sessionUUID, changed: false, current_project: get().currentProject };
    },

    setOutputLogs: (outputLogs) => set({ outputLogs }),
    setFoundNewVersion: (foundNewVersion) => set({ foundNewVersion }),
    setCheckNewVersion: (checkNewVersion) => set({ checkNewVersion }),
    setDownloadNewVersion: (downloadNewVersion) => set({ downloadNewVersion }),

    resetSession() {
      for (const skin of get().project?.skinPack?.skinList ?? []) revokeBlobUrl(skin.url_blob_path);
      set({
        project: null,
        currentProject: undefined,
        packType: PackType.NONE,
        steps: [0],
        sidebarSteps: { ...homeSidebarSteps(), color: "#FDFEFE" },
        skin: steveSkin(),
        options: defaultViewerOptions(),
        outputLogs: [],
        viewer: null,
        editingSkin: null,
        importState: freshImportState(),
        packaging: false,
        passedForPackaging: false,
        // The last run's archive and failure belong to the project dropped here: left set, the
        // package screen of the next project would open on them.
        packagingError: false,
        outputZipFile: null,
      });
    },

    addError: (message, ...rest) => log("ERROR", message, rest),
    addInfo: (message, ...rest) => log("INFO", message, rest),
    addWarn: (message, ...rest) => log("WARN", message, rest),
    addDebug: (message, ...rest) => log("DEBUG", message, rest),

    addLogByType(type, message, ...rest) {
      if (isLogType(type)) log(type, message, rest);
    },

    async runTimed<T>(type: string, label: string, work: () => Promise<T>): Promise<T> {
      get().addLogByType(type, `${label} [START]`);
      const start = Date.now();
      const result = await work();
      const { minutes, seconds, milliseconds } = getTime(start, Date.now());
      get().addLogByType(type, `${label} [END] ${minutes}m : ${seconds}s : ${milliseconds}ms`);
      return result;
    },
  };
};
