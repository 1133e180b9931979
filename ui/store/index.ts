// The application store and what its users need besides it.
export { useAppStore } from "./appStore";
export { stepIndexOf, useStepsStore } from "./stepsStore";
export { initializeApp, loadRemoteData } from "./startup";
export type { AppState } from "./storeTypes";
export type { LogEntry, LogType, SessionRecord } from "./sessionSlice";
export type { VersionOption } from "../services/versions";
export type { Changelog } from "../services/changelogs";
export { ImportStatus, DEFAULT_IMPORT_STATE, freshImportState } from "./importState";
export type { ImportState, ImportFlags, ImportStatuses } from "./importState";
export { writeFileAtomic } from "../services/atomicWrite";
