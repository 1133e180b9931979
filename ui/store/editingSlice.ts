// The project editing actions: composing pack types, the property merges of the pack forms,
// and resets. Texts and languages have their own slice, merging an import lives with import,
// and the moves through the editor steps with the steps store.
import { PackType, type TextTarget } from "../model/enums";
import type { AddonContainer, PackRecord, Project, WorldContainer } from "../model/types";
import { getProjectPropsByPacks } from "../packaging/validation/packTypeOfPacks";
import { isShellApp } from "../shell/core";
import type { SingleArtKey } from "./art/artTypes";
import { withOwnUrl } from "./art/publish";
import { colorKeyOf } from "./editing/colors";
import { freshAddon, freshComponent, freshDynamicWorld, freshSkinPack, freshTexturePack, freshWorld, newProject, TOGGLED_COMPONENTS, type ComponentKey } from "./editing/composition";
import { componentFolder, removeOutFolder, removeProjectFolder, WORLD_TEMPLATE_FOLDER } from "./editing/folders";
import { info } from "../services/logger";
import { useStepsStore } from "./stepsStore";
import type { SliceCreator } from "./storeTypes";
import { findTextRecord, withTextRecord } from "./texts/textRecords";
import { updateCurrentProject, updateProject } from "./updateProject";

export type ResetWorldKind = "BEHAVIOR_PACK" | "RESOURCE_PACK" | "WORLD" | "DYNAMIC_WORLD";

/** The version lists of a manifest header that the pack forms edit. */
export type HeaderVersionField = "version" | "min_engine_version" | "base_game_version";

/** The records that hold a resource pack of their own, as the resource pack form names them. */
export type ResourcePackHolder = "ADDON" | "TEXTURE_PACK";

export interface EditingSlice {
  createProject(type: PackType | null): Promise<Project | null>;
  isEditing(type: PackType): boolean;
  getColorByPackType(): string;
  /**
   * Sets a version list of the target pack's manifest header. A member the header lacks is
   * created: an imported manifest without a minimum engine version would otherwise keep
   * failing validation with no way to fix it from the form.
   */
  updateManifestVersion(target: TextTarget, field: HeaderVersionField, version: readonly number[]): void;
  updateWorldPackProps(props: Partial<WorldContainer>): void;
  /** As `updateWorldPackProps`, for the dynamic world's container. */
  updateDynamicWorldPackProps(props: Partial<WorldContainer>): void;
  updateResourcePackProps(props: Partial<PackRecord>, holder: ResourcePackHolder): void;
  /** Only an add-on holds a behavior pack of its own. */
  updateBehaviorPackProps(props: Partial<PackRecord>, holder: "ADDON"): void;
  resetTexture(): Promise<boolean>;
  resetWorld(kind: ResetWorldKind): Promise<boolean>;
}

const EDITED_RECORDS: Partial<Record<PackType, keyof Project>> = {
  [PackType.WORLD]: "worldPack",
  [PackType.DYNAMIC_WORLD]: "dynamicWorldPack",
  [PackType.SKIN]: "skinPack",
  [PackType.TEXTURE_PACK]: "texturePack",
  [PackType.ADD_ON]: "addonPack",
};

const WORLD_TYPES: ReadonlySet<PackType> = new Set([PackType.WORLD, PackType.WORLD_SKIN, PackType.WORLD_TEXTURE]);
const DYNAMIC_TYPES: ReadonlySet<PackType> = new Set([
  PackType.DYNAMIC_WORLD,
  PackType.DYNAMIC_WORLD_SKIN,
  PackType.DYNAMIC_WORLD_TEXTURE,
]);

function withoutMember<T extends object, K extends keyof T>(record: T, member: K): Omit<T, K> {
  const { [member]: _dropped, ...rest } = record;
  return rest;
}

export const createEditingSlice: SliceCreator<EditingSlice> = (set, get) => {
  const publish = (change: (project: Project) => Project) => updateCurrentProject(set, get, change);

  /** Drops the project and its folder. */
  async function discardProject(): Promise<null> {
    const project = get().project;
    if (project) {
      set({ importedOrEditedProject: false });
      const failure = await removeProjectFolder(project.uuid);
      if (failure) get().addWarn("[create] [createProject] → Couldn't remove the project folder | ", failure);
      // A project opened while the folder was removed is not the one the user discarded.
      if (!updateProject(set, project.uuid, () => null)) return null;
      // Its last run's archive or failure is not shown as the next project's.
      set({ outputZipFile: null, packagingError: false });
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
        useStepsStore.getState().followPackType(type);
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
      useStepsStore.getState().followPackType(packType);
      await get().saveAllData();
      return get().project;
    },

    isEditing(type) {
      const project = get().project;
      if (!project) return false;
      const record = EDITED_RECORDS[type];
      if (record) return project[record] != null;
      return Object.values(EDITED_RECORDS).some((key) => project[key] != null);
    },

    getColorByPackType: () => colorKeyOf(get().project?.packType),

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

    updateDynamicWorldPackProps(props) {
      publish((project) => ({ ...project, dynamicWorldPack: { ...project.dynamicWorldPack, ...props } }));
    },

    updateResourcePackProps(props, holder) {
      publish((project) => {
        if (holder === "ADDON" && project.addonPack) {
          const resourcePack = { ...project.addonPack.resourcePack, ...props } as PackRecord;
          return { ...project, addonPack: { ...project.addonPack, resourcePack } };
        }
        if (holder === "TEXTURE_PACK" && project.texturePack) {
          return { ...project, texturePack: { ...project.texturePack, ...props } };
        }
        return project;
      });
    },

    updateBehaviorPackProps(props, holder) {
      publish((project) => {
        if (holder !== "ADDON" || !project.addonPack) return project;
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
  };
};
