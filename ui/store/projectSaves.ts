// Coalesced saves of the project. The pack forms change the project on every keystroke; each
// change is published at once, but writing the session and project files after each one
// would rewrite them dozens of times a second. An edit therefore schedules a save that runs
// once no edit has come for SAVE_DELAY_MS. Nothing waits that long when it matters: leaving a
// field, changing page, packaging and closing the window flush a scheduled save at once.
//
// A save reads the project when it runs, so an edit made while a save is under way is
// scheduled again and written by a later save; saves never overlap, each starting after the
// one before has finished (or failed).
import { toast } from "sonner";
import type { AppState } from "./storeTypes";

export const SAVE_DELAY_MS = 400;

export interface CoalescedSaver {
  /** An edit was made: save once none has come for the delay. */
  schedule(): void;
  /**
   * Saves a scheduled edit now. Resolves once that save, and any save under way, has
   * finished; rejects with the failure of the save it waits for.
   */
  flush(): Promise<void>;
  /** Whether an edit waits to be saved. */
  pending(): boolean;
}

export interface CoalescedSaverOptions {
  delayMs?: number;
  /** A failed save that nobody waited for (one started by the timer). */
  onBackgroundError(err: unknown): void;
}

export function createCoalescedSaver(save: () => Promise<void>, options: CoalescedSaverOptions): CoalescedSaver {
  const delayMs = options.delayMs ?? SAVE_DELAY_MS;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let dirty = false;
  let last: Promise<void> | null = null;

  const stopTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  function flush(): Promise<void> {
    stopTimer();
    if (!dirty) return last ?? Promise.resolve();
    dirty = false;
    const before = last;
    const run = (async () => {
      // The failure of the save before belongs to its own caller.
      await before?.catch(() => undefined);
      await save();
    })();
    last = run;
    const forget = () => {
      if (last === run) last = null;
    };
    run.then(forget, forget);
    return run;
  }

  return {
    schedule() {
      dirty = true;
      stopTimer();
      timer = setTimeout(() => {
        timer = null;
        flush().catch(options.onBackgroundError);
      }, delayMs);
    },
    flush,
    pending: () => dirty,
  };
}

/** The store's side: edits schedule `saveAllData`, the flush points call `flushSave`. */
export interface SaveActions {
  /** After an edit: `saveAllData` once the edits have paused for SAVE_DELAY_MS. */
  scheduleSave(): void;
  /** Runs a scheduled save now; resolves when it and any save under way have finished. */
  flushSave(): Promise<void>;
}

/** Logs a failed save and tells the user once, however many saves failed in a row. */
export function reportSaveFailure(state: Pick<AppState, "addError" | "t">, context: string, err: unknown): void {
  state.addError(`[saving] [${context}] → Couldn't save the project | `, err);
  toast.error(state.t("bw.unknownError"), { id: "project-save-error", closeButton: true });
}

export function createSaveActions(get: () => AppState): SaveActions {
  const saver = createCoalescedSaver(() => get().saveAllData(), {
    onBackgroundError: (err) => reportSaveFailure(get(), "scheduleSave", err),
  });
  return { scheduleSave: () => saver.schedule(), flushSave: () => saver.flush() };
}
