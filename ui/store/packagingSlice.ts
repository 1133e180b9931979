// Packaging as the store sees it: four flags, and `packageProject`, which runs one packaging
// run over a snapshot of the project (ui/packaging/run.ts), applies what the run changed once
// at the end onto the project as it is then, saves it with the archive, and shows the run's
// toasts. Wherever a run starts (the package screen, the window menu, the leave dialog), the
// user sees the same.
import { toast } from "sonner";
import { shellPackagingIO } from "../packaging/io";
import { applyProjectPatch } from "../packaging/projectPatch";
import { runPackaging } from "../packaging/run";
import { commands } from "../shell/commands";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

export interface PackagingSlice {
  packaging: boolean;
  passedForPackaging: boolean;
  packagingError: boolean;
  /** The archive the last successful run wrote. */
  outputZipFile: string | null;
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
    set({ packagingError: false });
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
      runInProgress = false;
    }
  },
});
