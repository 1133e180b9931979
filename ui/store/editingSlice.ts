// The project editing actions: composing pack types, merging imports, texts and languages,
// resets, the editor steps and the property merges.
import { CreationType, PackType, type ImportTarget, type TextTarget } from "../model/enums";
import { getPackTypeFromAnalysis } from "../model/packType";
import type {
  AddonContainer,
  AnalysisArts,
  ArtEntry,
  PackRecord,
  PackText,
  Project,
  ProjectArts,
  Translation,
  WorldContainer,
} from "../model/types";
import { getProjectPropsByPacks } from "../packaging/validation/packTypeOfPacks";
import { getSidebarSteps } from "../packaging/validation/sidebarSteps";
import { isShellApp } from "../shell/core";
import type { ArtPatch, SingleArtKey } from "./art/artTypes";
import { publishArts, withOwnUrl } from "./art/publish";
import { colorKeyOf } from "./editing/colors";
import { freshAddon, freshComponent, freshDynamicWorld, freshSkinPack, freshTexturePack, freshWorld, newProject, TOGGLED_COMPONENTS, type ComponentKey } from "./editing/composition";
import { fixProjectTexts } from "./editing/fixTexts";
import { componentFolder, removeOutFolder, removeProjectFolder, WORLD_TEMPLATE_FOLDER } from "./editing/folders";
import { mergeImportedComponents } from "./editing/migration";
import { followPackType, stepPosition, stepRoutes } from "./editing/steps";
import { findTextRecord, hasTextList, withText, withTextRecord, type TextRecord } from "./editing/textRecords";
import { info } from "../services/logger";
import { useStepsStore } from "./stepsStore";
import type { SliceCreator } from "./storeTypes";
import { updateProject } from "./updateProject";

export type ResetWorldKind = "BEHAVIOR_PACK" | "RESOURCE_PACK" | "WORLD" | "DYNAMIC_WORLD";

/** The version lists of a manifest header that the pack forms edit. */
export type HeaderVersionField = "version" | "min_engine_version" | "base_game_version";

export interface EditingSlice {
  createProject(type: PackType | null): Promise<Project | null>;
  migrateProjects(imported: Project, target: ImportTarget): Promise<Project>;
  mergeArts(newArts: ProjectArts | AnalysisArts, target: Project): Promise<ProjectArts>;
  fixProjectTexts(project: Project): Project;
  isEditing(type: PackType): boolean;
  getColorByPackType(): string;
  updateTextName(target: TextTarget, name: string, logged?: unknown): void;
  updateTextDescription(target: TextTarget, description: string, fallbackIndex?: number): void;
  updateTextValue(target: TextTarget, value: string, textIndex: number, translationIndex: number): void;
  /** Appends `text`; answers the index an entry of that language had before, or -1. */
  addLanguage(target: TextTarget, text: PackText): number;
  removeLanguage(target: TextTarget, index: number): void;
  getIndexByLanguage(target: TextTarget, language: string): number;
  addLanguageKey(target: TextTarget, language: string, translation: Translation): void;
  removeLanguageKey(target: TextTarget, language: string, index: number): void;
  /**
   * Sets a version list of the target pack's manifest header. A member the header lacks is
   * created: an imported manifest without a minimum engine version would otherwise keep
   * failing validation with no way to fix it from the form.
   */
  updateManifestVersion(target: TextTarget, field: HeaderVersionField, version: readonly number[]): void;
  updateWorldPackProps(props: Partial<WorldContainer>): void;
  updateResourcePackProps(props: Partial<PackRecord>, kind: "ADDON" | "TEXTURE_PACK" | string): void;
  updateBehaviorPackProps(props: Partial<PackRecord>, kind: "ADDON" | string): void;
  resetTexture(): Promise<boolean>;
  resetWorld(kind: ResetWorldKind): Promise<boolean>;
  goForward(): string;
  goBackward(): string;
  getCurrentStepRoute(): string;
}

const EDITED_RECORDS: Partial<Record<PackType, keyof Project>> = {
  [PackType.WORLD]: "worldPack",
  [PackType.DYNAMIC_WORLD]: "dynamicWorldPack",
  [PackType.SKIN]: "skinPack",
  [PackType.TEXTURE_PACK]: "texturePack",
  [PackType.ADD_ON]: "addonPack",
};

/** The targets whose languages the language actions edit; the world ones need an entry first. */
const LANGUAGE_TARGETS: ReadonlySet<TextTarget> = new Set(["SKIN", "WORLD", "WORLD_RESOURCE_PACK", "WORLD_BEHAVIOR_PACK"]);
const needsExistingEntry = (target: TextTarget) => target !== "SKIN";

const WORLD_TYPES: ReadonlySet<PackType> = new Set([PackType.WORLD, PackType.WORLD_SKIN, PackType.WORLD_TEXTURE]);
const DYNAMIC_TYPES: ReadonlySet<PackType> = new Set([
  PackType.DYNAMIC_WORLD,
  PackType.DYNAMIC_WORLD_SKIN,
  PackType.DYNAMIC_WORLD_TEXTURE,
]);

/** The order in which imported single images replace the current ones. */
const MERGED_SINGLE_ARTS = ["keyArt", "partnerArt", "panorama", "packIcon", "thumbnail", "worldIcon"] as const;

/** A pack icon imported for a world lives in the world template's folder. */
function iconPathForWorld(path: string, target: Project): string {
  if (!path || path.includes("world_template") || !(target.worldPack || target.dynamicWorldPack)) return path;
  return path.replace("Content/", "Content/world_template/");
}

function withoutMember<T extends object, K extends keyof T>(record: T, member: K): Omit<T, K> {
  const { [member]: _dropped, ...rest } = record;
  return rest;
}

export const createEditingSlice: SliceCreator<EditingSlice> = (set, get) => {
  /** Publishes a new version of the current project made by `change` (no wait in between). */
  function publish(change: (project: Project) => Project): void {
    const project = get().project;
    if (project) updateProject(set, project.uuid, change);
  }

  /** Drops the project and its folder. */
  async function discardProject(): Promise<null> {
    const project = get().project;
    if (project) {
      set({ importedOrEditedProject: false });
      const failure = await removeProjectFolder(project.uuid);
      if (failure) get().addWarn("[create] [createProject] → Couldn't remove the project folder | ", failure);
      // A project opened while the folder was removed is not the one the user discarded.
      if (!updateProject(set, project.uuid, () => null)) return null;
    }
    useStepsStore.getState().setDefaultState();
    await get().saveAllData();
    return null;
  }

  /** Removes a component's files and its art; false when it was the project's only component. */
  async function removeComponent(project: Project, component: PackType): Promise<boolean> {
    await get().deletePackPropsByType(component);
    if (isShellApp()) await removeOutFolder(project.uuid, componentFolder(project, component));
    return project.packType !== component;
  }

  /** Text actions: the record the target names, when it can be edited. */
  function editableRecord(target: TextTarget, action: string, ...logged: unknown[]): TextRecord | undefined {
    const { project, addDebug } = get();
    addDebug(action, target, ...logged);
    if (!project || target === "NONE") return undefined;
    const record = findTextRecord(project, target);
    if (!hasTextList(record)) {
      addDebug("|INVALID TEXT TYPE|", target);
      return undefined;
    }
    return record;
  }

  /** For a world's default text at index 0: the same change on its behavior and resource packs. */
  function withWorldPacks(
    project: Project,
    target: TextTarget,
    change: (pack: PackRecord, label: "Behavior Pack" | "Resource Pack") => PackRecord,
  ): Project {
    const key = target === "WORLD" ? "worldPack" : target === "DYNAMIC_WORLD" ? "dynamicWorldPack" : null;
    const container = key ? project[key] : null;
    if (!key || !container) return project;
    const next: WorldContainer = { ...container };
    if (hasTextList(next.behaviorPack)) next.behaviorPack = change(next.behaviorPack, "Behavior Pack");
    if (hasTextList(next.resourcePack)) next.resourcePack = change(next.resourcePack, "Resource Pack");
    return { ...project, [key]: next };
  }

  /** Language actions: the record of a language target, when it may be edited. */
  function languageRecord(target: TextTarget): TextRecord | undefined {
    const project = get().project;
    if (!project || !LANGUAGE_TARGETS.has(target)) return undefined;
    return findTextRecord(project, target);
  }

  function publishRecord(target: TextTarget, record: TextRecord): void {
    publish((project) => withTextRecord(project, target, record));
  }

  async function resetPack(kind: "BEHAVIOR_PACK" | "RESOURCE_PACK", project: Project): Promise<void> {
    const member = kind === "BEHAVIOR_PACK" ? "behaviorPack" : "resourcePack";
    const icon: SingleArtKey = kind === "BEHAVIOR_PACK" ? "behaviorPackIcon" : "resourcePackIcon";
    const folderName = kind === "BEHAVIOR_PACK" ? "behavior_packs" : "resource_packs";
    await get().deleteArt(icon);
    const type = project.packType;
    const isAddon = type === PackType.ADD_ON;
    const worldKey = DYNAMIC_TYPES.has(type) || (!project.worldPack && project.dynamicWorldPack) ? "dynamicWorldPack" : "worldPack";
    let folder: string;
    if (isAddon) {
      folder = project.addonPack?.[member]?.filePath || `Content/${folderName}`;
    } else {
      const filePath = project[worldKey]?.[member]?.filePath;
      if (kind === "BEHAVIOR_PACK") void info("WORLD BP PATH", filePath);
      folder = filePath || `${WORLD_TEMPLATE_FOLDER}/${folderName}`;
    }
    if (isShellApp()) await removeOutFolder(project.uuid, folder);

    updateProject(set, project.uuid, (current) => {
      const next: Project = { ...current, arts: { ...current.arts, [icon]: null } };
      if (WORLD_TYPES.has(type) && current.worldPack) {
        next.worldPack = withoutMember({ ...freshWorld(), ...current.worldPack }, member);
      } else if (DYNAMIC_TYPES.has(type) && current.dynamicWorldPack) {
        next.dynamicWorldPack = withoutMember({ ...freshDynamicWorld(), ...current.dynamicWorldPack }, member);
      } else if (isAddon && current.addonPack) {
        next.addonPack = withoutMember({ ...freshAddon(), ...current.addonPack }, member) as AddonContainer;
      } else if (type === PackType.MASHUP && current[worldKey]) {
        // A mash-up's world loses the pack too, so the record never outlives its files.
        next[worldKey] = withoutMember({ ...current[worldKey] }, member);
      }
      return next;
    });
  }

  return {
    async createProject(type) {
      if (type === null) return discardProject();
      const { project, addInfo } = get();
      addInfo("[create] [createProject] → Creating Project [START]");
      addInfo(
        "[create] [createProject] → Is Project Null:",
        !project,
        " Pack type to migrate ",
        type,
        " with ",
        project?.packType,
        " with UUID ",
        project?.uuid,
      );
      if (!project) {
        // The project's partner art gets its own URL: either holder may release its own.
        const partnerArt = get().defaultPartnerArt;
        const created = newProject(type, partnerArt ? withOwnUrl(partnerArt) : null);
        set({ project: created });
        followPackType(type);
        await get().saveAllData();
        return get().project;
      }

      // What the request does to the components, decided on the project as it was asked.
      let toggle: (records: Pick<Project, ComponentKey>) => void = () => undefined;
      const component = TOGGLED_COMPONENTS[type];
      if (component) {
        if (type === PackType.SKIN) {
          addInfo("[migrating] [createProject] → Creating Skin Pack Directories [START]");
          addInfo("[migrating] [createProject] → Created Project Directory");
          addInfo("[migrating] [createProject] → Created Skin Pack Directory");
        }
        if (project[component]) {
          if (!(await removeComponent(project, type))) return discardProject();
          toggle = (records) => {
            records[component] = null;
          };
        } else {
          toggle = (records) => {
            (records as Record<ComponentKey, unknown>)[component] ??= freshComponent(component);
          };
        }
      } else if (type === PackType.MASHUP || type === PackType.ADD_ON) {
        if (project.packType === type) return discardProject();
        if (type === PackType.MASHUP) {
          toggle = (records) => {
            records.skinPack ??= freshSkinPack();
            records.texturePack ??= freshTexturePack();
            if (!records.worldPack && !records.dynamicWorldPack) records.worldPack = freshWorld();
          };
        }
      }

      // Applied to the project as it is after the removals, so an edit made meanwhile stays.
      let packType = project.packType;
      const published = updateProject(set, project.uuid, (current) => {
        const records: Pick<Project, ComponentKey> = {
          skinPack: current.skinPack,
          worldPack: current.worldPack,
          dynamicWorldPack: current.dynamicWorldPack,
          texturePack: current.texturePack,
        };
        toggle(records);
        ({ packType } = getProjectPropsByPacks(
          records.skinPack,
          records.worldPack,
          records.texturePack,
          records.dynamicWorldPack,
        ));
        return { ...current, ...records, packType };
      });
      if (!published) return get().project;
      followPackType(packType);
      await get().saveAllData();
      return get().project;
    },

    async migrateProjects(imported, target) {
      const current = get().project;
      if (!current || current.packType === PackType.NONE) {
        const project: Project = {
          ...imported,
          packType: getPackTypeFromAnalysis(imported.packAnalysis),
          creationType: CreationType.IMPORT,
        };
        if (project.worldPack || project.dynamicWorldPack) project.addonPack = null;
        return get().fixProjectTexts(project);
      }
      const result: Project = { ...current };
      void info("|MIGRATE_PROJECTS| Assigned new paths", imported.paths, imported.arts, current.arts);
      void info("|MIGRATE_PROJECTS| Migrating", imported.packType, "into", current.packType);
      const analysis = imported.packAnalysis;
      if (analysis) {
        result.packAnalysis = analysis;
        const incoming: Project = { ...imported, packType: getPackTypeFromAnalysis(analysis) };
        mergeImportedComponents(result, incoming, current, target, analysis, {
          info: (message, ...rest) => void info(message, ...rest),
          debug: (message, ...rest) => get().addDebug(message, ...rest),
        });
        result.creationType = CreationType.MIGRATION;
      } else {
        result.creationType = CreationType.IMPORT;
      }
      if (imported.arts && analysis) result.arts = await get().mergeArts(imported.arts, result);
      result.paths = imported.paths;
      useStepsStore.getState().setCurrentStep(stepPosition(getSidebarSteps(result.packType).stepsPath));
      return get().fixProjectTexts(result);
    },

    async mergeArts(newArts, target) {
      const project = get().project;
      if (!project) {
        return { ...(newArts as ProjectArts), marketingArts: [...newArts.marketingArts], storeArts: [...newArts.storeArts] };
      }
      const taken: ArtPatch = {};
      const replace = async (key: SingleArtKey, entry: ArtEntry | null) => {
        try {
          await get().deleteArt(key);
        } catch (err) {
          get().addWarn(`[merge] [mergeArts] → Failed to delete ${key} | `, err);
        }
        taken[key] = entry;
      };
      for (const key of MERGED_SINGLE_ARTS) {
        const entry = newArts[key];
        if (entry) await replace(key, entry);
      }
      // A pack's icon that is not imported leaves the current one in place.
      for (const key of ["resourcePackIcon", "behaviorPackIcon"] as const) {
        const entry = newArts[key];
        if (entry) await replace(key, { ...entry, path: iconPathForWorld(entry.path ?? "", target) });
      }
      if (newArts.textureIcon) await replace("textureIcon", newArts.textureIcon);

      let merged: ProjectArts = project.arts;
      publishArts(set, project.uuid, (arts) => {
        const patch: ArtPatch = { ...taken };
        if (newArts.marketingArts?.length) patch.marketingArts = [...(arts.marketingArts ?? []), ...newArts.marketingArts];
        if (newArts.storeArts?.length) patch.storeArts = [...(arts.storeArts ?? []), ...newArts.storeArts];
        merged = { ...arts, ...patch };
        return patch;
      });
      return merged;
    },

    fixProjectTexts,

    isEditing(type) {
      const project = get().project;
      if (!project) return false;
      const record = EDITED_RECORDS[type];
      if (record) return project[record] != null;
      return Object.values(EDITED_RECORDS).some((key) => project[key] != null);
    },

    getColorByPackType: () => colorKeyOf(get().project?.packType),

    updateTextName(target, name, logged) {
      const record = editableRecord(target, "|UPDATING TEXT NAME|", name, logged);
      if (!record) return;
      const index = record.defaultLangIndex;
      if (typeof index !== "number") throw new Error("defaultLangIndex is required");
      publish((project) => {
        const next = withTextRecord(project, target, withText(record, index, (text) => ({ ...text, packName: name })));
        if (index !== 0) return next;
        return withWorldPacks(next, target, (pack, label) =>
          withText(pack, pack.defaultLangIndex, (text) => ({ ...text, packName: `${name} ${label}` })),
        );
      });
    },

    updateTextDescription(target, description, fallbackIndex) {
      const record = editableRecord(target, "|UPDATING TEXT DESCRIPTION|", description, fallbackIndex);
      if (!record) return;
      const index = typeof record.defaultLangIndex === "number" ? record.defaultLangIndex : fallbackIndex;
      if (typeof index !== "number") throw new Error("defaultLangIndex is required");
      publish((project) => {
        const next = withTextRecord(project, target, withText(record, index, (text) => ({ ...text, packDescription: description })));
        if (index !== 0) return next;
        return withWorldPacks(next, target, (pack) =>
          withText(pack, pack.defaultLangIndex, (text) => ({ ...text, packDescription: description })),
        );
      });
    },

    updateTextValue(target, value, textIndex, translationIndex) {
      const record = editableRecord(target, "|UPDATING TEXT VALUE|", value, textIndex, translationIndex);
      const translation = record?.texts[textIndex]?.translations?.[translationIndex];
      if (!record || !translation || translation.value === value) return;
      publishRecord(
        target,
        withText(record, textIndex, (text) => ({
          ...text,
          translations: text.translations.map((entry, i) => (i === translationIndex ? { ...entry, value } : entry)),
        })),
      );
    },

    addLanguage(target, text) {
      if (!get().project) return -1;
      if (!LANGUAGE_TARGETS.has(target)) return 0;
      const record = languageRecord(target);
      if (!record) return -1;
      const previous = (record.texts ?? []).findIndex((entry) => entry.packTextLanguage === text.packTextLanguage);
      if (needsExistingEntry(target) && !(record.texts?.length > 0)) return previous;
      publishRecord(target, { ...record, texts: [...(record.texts ?? []), text] });
      return previous;
    },

    removeLanguage(target, index) {
      const record = languageRecord(target);
      if (!record?.texts || (needsExistingEntry(target) && record.texts.length === 0)) return;
      if (!record.texts[index]) return;
      publishRecord(target, { ...record, texts: record.texts.filter((_, i) => i !== index) });
    },

    getIndexByLanguage(target, language) {
      const record = languageRecord(target);
      return record?.texts?.findIndex((entry) => entry.packTextLanguage === language) ?? -1;
    },

    addLanguageKey(target, language, translation) {
      const record = languageRecord(target);
      const index = record?.texts?.findIndex((entry) => entry.packTextLanguage === language) ?? -1;
      if (!record || index < 0) return;
      publishRecord(target, withText(record, index, (text) => ({ ...text, translations: [...text.translations, translation] })));
    },

    removeLanguageKey(target, language, translationIndex) {
      const record = languageRecord(target);
      const index = record?.texts?.findIndex((entry) => entry.packTextLanguage === language) ?? -1;
      if (!record || index < 0) return;
      publishRecord(
        target,
        withText(record, index, (text) => ({ ...text, translations: text.translations.filter((_, i) => i !== translationIndex) })),
      );
    },

    updateManifestVersion(target, field, version) {
      publish((project) => {
        const record = findTextRecord(project, target);
        if (!record?.manifest) return project;
        const header = { ...record.manifest.header, [field]: [...version] };
        return withTextRecord(project, target, { ...record, manifest: { ...record.manifest, header } });
      });
    },

    updateWorldPackProps(props) {
      publish((project) => ({ ...project, worldPack: { ...project.worldPack, ...props } }));
    },

    updateResourcePackProps(props, kind) {
      publish((project) => {
        if (kind === "ADDON" && project.addonPack) {
          const resourcePack = { ...project.addonPack.resourcePack, ...props } as PackRecord;
          return { ...project, addonPack: { ...project.addonPack, resourcePack } };
        }
        if (kind === "TEXTURE_PACK" && project.texturePack) {
          return { ...project, texturePack: { ...project.texturePack, ...props } };
        }
        return project;
      });
    },

    updateBehaviorPackProps(props, kind) {
      publish((project) => {
        if (kind !== "ADDON" || !project.addonPack) return project;
        const behaviorPack = { ...project.addonPack.behaviorPack, ...props } as PackRecord;
        return { ...project, addonPack: { ...project.addonPack, behaviorPack } };
      });
    },

    async resetTexture() {
      const project = get().project;
      if (!project) return false;
      if (isShellApp()) await removeOutFolder(project.uuid, componentFolder(project, PackType.TEXTURE_PACK));
      updateProject(set, project.uuid, (current) => ({
        ...current,
        texturePack: freshTexturePack(),
        arts: { ...current.arts, textureIcon: null },
      }));
      return true;
    },

    async resetWorld(kind) {
      const project = get().project;
      if (!project) return false;
      if (kind === "BEHAVIOR_PACK" || kind === "RESOURCE_PACK") {
        await resetPack(kind, project);
        return true;
      }
      const key = kind === "WORLD" ? "worldPack" : "dynamicWorldPack";
      // Every art deletion finishes before the reset publishes, so none can undo it.
      await Promise.all(
        (["worldIcon", "resourcePackIcon", "behaviorPackIcon"] as const).map((icon) => get().deleteArt(icon)),
      );
      if (isShellApp()) await removeOutFolder(project.uuid, WORLD_TEMPLATE_FOLDER);
      updateProject(set, project.uuid, (current) => ({
        ...current,
        [key]: {},
        arts: { ...current.arts, worldIcon: null, resourcePackIcon: null, behaviorPackIcon: null },
      }));
      return true;
    },

    goForward() {
      if (!get().project) return "/";
      const routes = stepRoutes();
      const { currentStep, setCurrentStep } = useStepsStore.getState();
      if (currentStep >= routes.length - 1) return "/";
      setCurrentStep(currentStep + 1);
      return routes[currentStep + 1] ?? "/";
    },

    goBackward() {
      if (!get().project) return "/";
      const routes = stepRoutes();
      const { currentStep, setCurrentStep } = useStepsStore.getState();
      if (currentStep <= 0) return "/";
      setCurrentStep(currentStep - 1);
      return routes[currentStep - 1] ?? "/";
    },

    getCurrentStepRoute() {
      if (!get().project) return "/";
      return stepRoutes()[useStepsStore.getState().currentStep] ?? "/";
    },
  };
};
