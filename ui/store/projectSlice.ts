// The project slice: the current project, its file on disk and starting afresh.
import { toast } from "sonner";
import type { Project } from "../model/types";
import { isShellApp } from "../shell/core";
import { readFile } from "../shell/fs";
import { basename } from "../shell/path";
import { writeFileAtomicIn } from "../services/atomicWrite";
import { projectFilePath, projectFolder } from "../services/dataPaths";
import { removeProjectFolder } from "./editing/folders";
import { compactJsonBytes } from "../services/jsonFiles";
import { createSaveActions, type SaveActions } from "./projectSaves";
import { homeSidebarSteps, useStepsStore } from "./stepsStore";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

/** Kept for older screens; the steps store is what the editor uses. */
export interface LegacySidebarSteps {
  title: string[];
  stepsPath: string[];
  color: string;
}

export interface ProjectSlice extends SaveActions {
  project: Project | null;
  importedOrEditedProject: boolean;
  steps: number[];
  currentStep: number;
  sidebarSteps: LegacySidebarSteps;
  saveProject(): Promise<void>;
  startFreshProject(): Promise<void>;
  setProject(project: Project | null): void;
  setImportedOrEditedProject(value: boolean): void;
  importImageFile(path: string): Promise<File | null>;
  debugProject(): void;
}

const RULE = "-".repeat(50);

export const createProjectSlice: SliceCreator<ProjectSlice> = (set, get) => ({
  ...createSaveActions(get),
  project: null,
  importedOrEditedProject: false,
  steps: [0],
  currentStep: 0,
  sidebarSteps: { ...homeSidebarSteps(), color: "#FDFEFE" },

  async saveProject() {
    const project = get().project;
    get().addDebug("[DEBUG] [saving] [saveProject] → Saving Project | ", project?.uuid);
    if (!isShellApp() || !get().loadedSession || !project) return;
    if (!project.uuid) {
      get().addWarn("[saving] [saveProject] → The project has no id, the project file was not written");
      return;
    }
    const folder = await projectFolder(project.uuid);
    // The project may have changed meanwhile (a second tile pressed, a text typed): it is
    // stamped and written as it is now. A project replaced meanwhile is written by its own save.
    if (!updateProject(set, project.uuid, (current) => ({ ...current, dateUpdated: Date.now() }))) return;
    const saved = get().project;
    if (!saved) return;
    await writeFileAtomicIn(folder, await projectFilePath(saved.uuid), compactJsonBytes(saved));
  },

  async startFreshProject() {
    const project = get().project;
    let removal: Error | null = null;
    if (project) {
      set({ importedOrEditedProject: false });
      removal = await removeProjectFolder(project.uuid);
    }
    // The user asked to discard the project: it goes even when its files stay behind.
    get().resetSession();
    useStepsStore.getState().setDefaultState();
    if (removal) {
      // After the reset, which empties the in-app log.
      get().addError("[delete] [startFreshProject] → Couldn't remove the project folder | ", project?.uuid, removal);
      toast.error(get().t("bw.unknownError"), { id: "start-fresh-project-error", closeButton: true });
    }
    await get().saveAllData();
  },

  setProject: (project) => set({ project }),
  setImportedOrEditedProject: (importedOrEditedProject) => set({ importedOrEditedProject }),

  async importImageFile(path) {
    try {
      const bytes = await readFile(path);
      // The content type is fixed: callers only display the image or re-encode it.
      return new File([bytes as Uint8Array<ArrayBuffer>], basename(path), { type: "image/png" });
    } catch (err) {
      get().addError("[read] [importImageFile] → Error reading file", err);
      return null;
    }
  },

  debugProject() {
    const { addDebug, sessionUUID, project } = get();
    const arts = project?.arts;
    const lines: Array<[string, ...unknown[]]> = [
      [RULE],
      ["Debugging the context:"],
      [RULE],
      ["Session:"],
      [RULE],
      ["uuid: ", sessionUUID],
      ["project: ", project ?? "null"],
      [RULE],
      ["Project:"],
      [RULE],
      ["pack_type: ", project?.packType],
      ["world_pack: ", project?.worldPack],
      ["skin_pack: ", project?.skinPack],
      ["texture_pack: ", project?.texturePack],
      ["current_step: ", useStepsStore.getState().currentStep],
      [RULE],
      ["Arts: "],
      ["Key art: ", arts?.keyArt],
      ["Partner art: ", arts?.partnerArt],
      ["Panorama: ", arts?.panorama],
      ["Marketing arts: ", arts?.marketingArts],
      ["Store arts: ", arts?.storeArts],
      ["Pack icon: ", arts?.packIcon],
      ["World icon: ", arts?.worldIcon],
      ["Resource pack icon: ", arts?.resourcePackIcon],
      ["Behavior pack icon: ", arts?.behaviorPackIcon],
      [RULE],
      ["Debugging the context finished"],
      [RULE],
    ];
    for (const [message, ...values] of lines) addDebug(message, ...values);
  },
});
