// The packaging flow: checks, the archive path, the pack writers of the project's type, the
// arts and the zip, reported through four store flags, toasts and the build log.
import { toast } from "sonner";
import type { PackType } from "../model/enums";
import type { CheckResult } from "../model/results";
import type { ArtEntry, ProjectArts } from "../model/types";
import { checkArtFiles, getValidationPlan, runValidationPlan } from "../packaging/validation";
import { isShellApp } from "../shell/core";
import { commands } from "../shell/commands";
import { exists, remove } from "../shell/fs";
import { downloadDir, join } from "../shell/path";
import { dialog } from "../shell/services";
import { deletablePath } from "./art/artPaths";
import { MARKETING_FOLDER, STORE_FOLDER } from "./art/saveArts";
import { applyAuthorSettings } from "./packaging/metadata";
import { packNameOf } from "./packaging/packName";
import { contentSequence, excludedFoldersFor, iconsFor } from "./packaging/sequences";
import { outputRootOf } from "../packaging/writers";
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

  packageProject(force?: boolean): Promise<void>;
  handlePackaging(
    name: string,
    worldIcon: ArtEntry | null,
    resourcePackIcon: ArtEntry | null,
    behaviorPackIcon: ArtEntry | null,
    force: boolean,
  ): Promise<void>;
  packagePack(name: string, archivePath: string, result: CheckResult, packType: PackType, force: boolean): Promise<void>;
  getOutputFolder(name: string): Promise<string | undefined>;
  finishPackaging(archivePath: string): Promise<CheckResult>;
  clearOutFolders(): Promise<boolean>;
  fixProjectMetadata(): Promise<void>;
}

const errorText = (err: unknown) => (err instanceof Error ? err.message : String(err));

/** One run at a time: a second would clear and rewrite the output root under the first. */
let runInProgress = false;

export const createPackagingSlice: SliceCreator<PackagingSlice> = (set, get) => {
  /** A result's message translated, with its translated type in place of {{type}}. */
  const resultText = (result: CheckResult) =>
    get().t(result.message ?? "", { type: result.type ? get().t(result.type) : "" });

  const showError = (text: string, id: string) => toast.error(text, { id, closeButton: true });

  return {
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
        if (!force) {
          const { arts } = project;
          const check = checkArtFiles(
            project.packType,
            arts.keyArt,
            arts.partnerArt,
            arts.marketingArts,
            arts.storeArts,
            arts.panorama,
            arts.packIcon,
          );
          if (!check.success) {
            const message = get().t(check.message ?? "");
            showError(message, "world-pack-error");
            throw new Error(`Found Error: ${message}`);
          }
        }
        get().addInfo(`[INFO] [check] [packageProject] → Starting Packaging Process with Type: ${project.packType}`);
        get().setOutputLogs([]);
        const icons = iconsFor(project);
        if (!icons) {
          void get().addWarn(`[packaging] [packageProject] → Pack Type is not supported: ${project.packType}`);
          set({ packagingError: true });
          return;
        }
        await get().handlePackaging(packNameOf(project), ...icons, force);
      } catch (err) {
        get().addError(`[packaging] [packageProject] → ${errorText(err)}`);
        set({ packagingError: true });
      } finally {
        runInProgress = false;
      }
    },

    async handlePackaging(name, worldIcon, resourcePackIcon, behaviorPackIcon, force) {
      const project = get().project;
      if (!project) throw new Error("Project not found");
      const { packType } = project;
      get().addInfo(`[INFO] [packaging] [handlePackaging] → Checking ${packType} Files and Forms`);
      if (!force) {
        const plan = getValidationPlan(packType);
        if (!plan) throw new Error("[checkFiles] [handlePackaging] → Unknown Pack Type");
        if (plan.logLine) get().addInfo(plan.logLine);
        const check = runValidationPlan(project, plan);
        get().addInfo(`[INFO] [check] [handlePackaging] → Checking ${packType} Files and Forms [END]`);
        if (!check.success) {
          const text = resultText(check);
          showError(text, `${packType.toLowerCase()}-pack-error-check`);
          throw new Error(text);
        }
      }
      get().addInfo("[clear] [handlePackaging] → Clearing Out Folder [START]");
      await get().clearOutFolders();
      get().addInfo("[clear] [handlePackaging] → Clearing Out Folder [END]");

      const archivePath = await get().getOutputFolder(name);
      if (!archivePath) return;

      let stopText: string | null = null;
      try {
        get().addInfo("[create] [handlePackaging] → Fix Project Metadata [START]");
        await get().fixProjectMetadata();
        get().addInfo("[create] [handlePackaging] → Fix Project Metadata [END]");
        set({ passedForPackaging: true });

        const sequence = contentSequence(project);
        if (!sequence) throw new Error("[handlePackaging] [handlePackaging] → Unknown Pack Type");
        const context = {
          // clearOutFolders stored a copy with its arts updated; the packs are shared with it.
          project: get().project ?? project,
          name,
          worldIcon,
          resourcePackIcon,
          behaviorPackIcon,
          logError: get().addError,
          logInfo: get().addInfo,
          setError: get().setPackagingError,
          force,
        };
        let last: CheckResult = { success: true };
        for (const step of sequence) {
          last = await step.run(context);
          get().addInfo(`[INFO] [package] [handlePackaging] → Packaging ${step.kind} Pack [END]`, last);
          if (!last.success) {
            const text = resultText(last);
            showError(text, step.toastId);
            // A dynamic world + skin's skin writer is stopped by the individual-pack check below.
            if (step.stopsAtOnce) {
              stopText = text;
              break;
            }
          }
        }
        if (stopText === null) {
          get().addInfo("[INFO] [package] [handlePackaging] → Packaging Individual Pack [END]", last);
          if (!last.success) {
            stopText = resultText(last);
            showError(stopText, "individual-pack-error");
          } else {
            await get().packagePack(name, archivePath, last, packType, force);
          }
        }
      } catch (err) {
        get().addError("[packaging] [handlePackaging] → Found Unknown Error while packaging | ", err);
        throw new Error(`Error while packaging ${packType} Pack`);
      }
      if (stopText !== null) throw new Error(stopText);
    },

    async packagePack(name, archivePath, result, packType, force) {
      get().addInfo(`[INFO] [packaging] [packagePack] → Starting to Package ${packType} with response ${String(result.success)} [END]`);
      if (!result.success) {
        get().addError("[packaging] [packagePack] → Found Unknown Error while packaging | ", result.message, result.type);
        const text = resultText(result);
        showError(text, `${packType}-error`);
        throw new Error(text);
      }
      get().addInfo("[create] [packagePack] → Saving all Arts [START]");
      /** An unforced run stops at a failed art step; a forced one goes on, flagged. */
      const artStep = (result: CheckResult, toastId: string) => {
        if (result.success) return;
        if (!force) {
          if (result.message) showError(get().t(result.message), toastId);
          throw new Error(get().t("pack.errors.saveArtsError"));
        }
        set({ packagingError: true });
      };
      artStep(await get().saveAllArts(), "save-arts-error");
      get().addInfo("[create] [packagePack] → Saving all Arts [END]");
      get().addInfo("[create] [packagePack] → Renaming all Arts [START]");
      // An image left under its first name would be zipped as a stray file at the top.
      artStep(await get().renameArts(name), "rename-arts-error");
      get().addInfo("[create] [packagePack] → Renaming all Arts [END]");
      get().addInfo("[packaging] [packagePack] → Finishing Packaging [START]");
      const finished = await get().finishPackaging(archivePath);
      get().addInfo("[packaging] [packagePack] → Finishing Packaging [END]");
      get().addInfo(`[INFO] [packaging] [packagePack] → Finished Packaging ${packType} with Response: ${JSON.stringify(finished)}`);
      // A forced run that lost a file has raised the flag; it is not reported as a success.
      if (finished.success && !get().packagingError) {
        toast.success(get().t("pack.packagedSuccessfully"), { id: "packaged-successfully", closeButton: true });
      }
    },

    async finishPackaging(archivePath) {
      const project = get().project;
      if (!project) return { success: false, message: "Project not found" };
      if (!isShellApp()) {
        toast.error(get().t("pack.errors.featureNotAvailable"), { id: "world-pack-error-feature-not-available" });
        return { success: false, message: get().t("pack.errors.noOutputFolder") };
      }
      get().addInfo("[packaging] [finishPackaging] → Starting Zip the Project [START]");
      const excludedFolders = excludedFoldersFor(project.packType);
      const zipped = await commands.packagePack({
        path: await outputRootOf(project.uuid),
        finalFilePath: archivePath,
        ...(excludedFolders ? { excludedFolders } : {}),
      });
      if (zipped === true) {
        get().addInfo("[packaging] [finishPackaging] → Starting Zip the Project [END]");
        await get().saveAllData();
        set({ outputZipFile: archivePath });
        await commands.bringToFront();
        return { success: true };
      }
      get().addError("[zippingProject] [finishPackaging] → Error while zipping the project");
      set({ packagingError: true, outputZipFile: null });
      get().addError("[zippingProject] [finishPackaging] → Found Unknown Error while zipping the project: ");
      return { success: false, message: "bw.unknownError" };
    },

    async getOutputFolder(name) {
      try {
        const proposed = isShellApp() ? join(await downloadDir(), `${name}.zip`) : `${name}.zip`;
        get().addInfo("[packaging] [getOutputFolder] → Starting to get the output folder [START]", proposed);
        const chosen = isShellApp()
          ? await dialog.save({ defaultPath: proposed, filters: [{ name: "Zip File", extensions: ["zip"] }] })
          : null;
        if (!chosen) throw new Error("[ERROR] [packaging] [getOutputFolder] → No Output Folder Selected");
        get().addInfo("[packaging] [getOutputFolder] → Output Folder Selected", chosen);
        set({ packaging: true });
        return chosen;
      } catch (err) {
        get().addError("[packaging] [getOutputFolder] → Error while getting the output folder", err);
        toast.error(get().t("pack.errors.noOutputFolder"));
        return undefined;
      }
    },

    async clearOutFolders() {
      const project = get().project;
      if (!project) return false;
      const clear = (art: ArtEntry | null): ArtEntry | null => (art?.path ? { ...art, virtual_path: "" } : art);
      const clearIcon = (art: ArtEntry | null) => (art ? { ...art, virtual_path: "" } : art);
      const cleared = (arts: ProjectArts): ProjectArts => ({
        ...arts,
        keyArt: clear(arts.keyArt),
        partnerArt: clear(arts.partnerArt),
        panorama: clear(arts.panorama),
        packIcon: clear(arts.packIcon),
        marketingArts: arts.marketingArts.map((art) => clear(art) ?? art),
        storeArts: arts.storeArts.map((art) => clear(art) ?? art),
        worldIcon: clearIcon(arts.worldIcon),
        resourcePackIcon: clearIcon(arts.resourcePackIcon),
        behaviorPackIcon: clearIcon(arts.behaviorPackIcon),
      });
      const publishCleared = () =>
        updateProject(set, project.uuid, (current) => ({ ...current, arts: cleared(current.arts) }));
      if (isShellApp()) {
        const root = await outputRootOf(project.uuid);
        // Skin paths can come from an imported skins.json: only files inside the output root go.
        for (const skin of project.skinPack?.skinList ?? []) {
          const target = skin.file_path ? deletablePath(root, skin.file_path) : null;
          if (target && (await exists(target))) await remove(target).catch(() => undefined);
        }
        publishCleared();
        for (const folder of [MARKETING_FOLDER, STORE_FOLDER]) {
          const path = join(root, folder);
          if (await exists(path)) await remove(path, { recursive: true });
        }
      } else {
        publishCleared();
      }
      return true;
    },

    async fixProjectMetadata() {
      const project = get().project;
      if (!project) return;
      applyAuthorSettings(project, {
        authors: get().projectMetadataAuthors ?? [],
        mode: get().projectMetadataAuthorsSelectedType ?? "OVERRIDE",
        url: get().projectMetadataUrl,
      });
    },
  };
};
