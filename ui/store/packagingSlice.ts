// Packaging as the store sees it: four flags, and `packageProject`, which runs one packaging
// run over a snapshot of the project (ui/packaging/run.ts), applies what the run changed once
// at the end onto the project as it is then, saves it with the archive, and shows the run's
// toasts. Wherever a run starts (the package screen, the window menu, the leave dialog), the
// user sees the same. While a run goes, `packagingProgress` tells how far it has got, from the
// run's steps and the host's progress events.
import { toast } from "sonner";
import { shellPackagingIO } from "../packaging/io";
import { applyProjectPatch } from "../packaging/projectPatch";
import { runPackaging } from "../packaging/run";
import { ARCHIVE_PROGRESS_EVENT, commands } from "../shell/commands";
import { listen, type UnlistenFn } from "../shell/core";
import { enterStep, startProgress, takeReport, type HostProgress, type PackagingProgress } from "./packagingProgress";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

export interface PackagingSlice {
  packaging: boolean;
  passedForPackaging: boolean;
  packagingError: boolean;
  /** The archive the last successful run wrote. */
  outputZipFile: string | null;
  /** How far the run in progress has got; null when none runs. */
  packagingProgress: PackagingProgress | null;
  setPackaging(value: boolean): void;
  setPassedForPackaging(value: boolean): void;
  setPackagingError(value: boolean): void;
  setOutputZipFile(path: string | null): void;

  /** Reports through the flags, the toasts and the log; never throws. */
  packageProject(force?: boolean): Promise<void>;
}

/** One run at a time: a second would clear and rewrite the output root under the first. */
let runInProgress = false;

export const createPackagingSlice: SliceCreator<PackagingSlice> = (set, get) => ({
  packaging: false,
  passedForPackaging: false,
  packagingError: false,
  outputZipFile: null,
  packagingProgress: null,
  setPackaging: (packaging) => set({ packaging }),
  setPassedForPackaging: (passedForPackaging) => set({ passedForPackaging }),
  setPackagingError: (packagingError) => set({ packagingError }),
  setOutputZipFile: (outputZipFile) => set({ outputZipFile }),

  async packageProject(force = false) {
    const project = get().project;
    if (!project) return;
    if (runInProgress) {
      get().addInfo("[packaging] [packageProject] → A packaging run is already in progress");
      toast.info(get().t("pack.packagingInProgress"), { id: "packaging-in-progress" });
      return;
    }
    runInProgress = true;
    // A flag left from an earlier run would hide this run's success.
    set({ packagingError: false, packagingProgress: startProgress() });
    const progress = (change: (current: PackagingProgress) => PackagingProgress) =>
      set((state) => (state.packagingProgress ? { packagingProgress: change(state.packagingProgress) } : {}));
    let unlisten: UnlistenFn | null = null;
    try {
      unlisten = await listen<HostProgress>(ARCHIVE_PROGRESS_EVENT, (event) =>
        progress((current) => takeReport(current, event.payload)),
      );
    } catch {
      unlisten = null; // the bar then moves by the run's steps alone
    }
    try {
      // Edits still waiting for their save reach the disk before the run starts.
      await get()
        .flushSave()
        .catch((err: unknown) => get().addWarn("[packaging] [packageProject] → Couldn't save the project first | ", err));
      const io = shellPackagingIO({
        text: get().t,
        events: {
          log: (entry) => get().addLogByType(entry.level, entry.message, ...entry.rest),
          buildLogStarted: () => get().setOutputLogs([]),
          archiveChosen: () => set({ packaging: true }),
          contentStarted: () => set({ passedForPackaging: true }),
        },
      });
      const { result, projectPatch } = await runPackaging(
        {
          project,
          force,
          authors: {
            authors: get().projectMetadataAuthors ?? [],
            mode: get().projectMetadataAuthorsSelectedType ?? "OVERRIDE",
            url: get().projectMetadataUrl,
          },
        },
        io,
        (step) => progress((current) => enterStep(current, step)),
      );
      updateProject(set, project.uuid, (current) => applyProjectPatch(current, projectPatch));
      if (result.failed) set({ packagingError: true });
      if (result.zipFailed) set({ outputZipFile: null });
      for (const shown of result.toasts) toast.error(shown.text, ...(shown.options ? [shown.options] : []));
      if (result.archive) {
        try {
          // The record is saved with the identifiers, versions and skin paths the archive holds.
          await get().saveAllData();
          set({ outputZipFile: result.archive });
          await commands.bringToFront();
        } catch (err) {
          get().addError("[packaging] [handlePackaging] → Found Unknown Error while packaging | ", err);
          get().addError(`[packaging] [packageProject] → Error while packaging ${project.packType} Pack`);
          set({ packagingError: true });
          return;
        }
        // A forced run that lost a file has raised the flag; it is not reported as a success.
        if (!result.failed) {
          toast.success(get().t("pack.packagedSuccessfully"), { id: "packaged-successfully", closeButton: true });
        }
      }
    } catch (err) {
      // The run reports its own failures; this is one of the store's own.
      get().addError(`[packaging] [packageProject] → ${err instanceof Error ? err.message : String(err)}`);
      set({ packagingError: true });
    } finally {
      unlisten?.();
      set({ packagingProgress: null });
      runInProgress = false;
    }
  },
});
