// Which pack writers a pack type runs, in order, with the toast id of each failure, the names
// and icons the writers get, and what the archive leaves out.
import { PackType } from "../model/enums";
import type { Project } from "../model/types";
import { fallbackPackName, formattedName } from "./packName";
import {
  packageAddonPack,
  packageDynamicWorldPack,
  packageSkinPack,
  packageTexturePack,
  packageWorldPack,
  type WriterContext,
  type WriterIcons,
  type WriterOutcome,
} from "./writers";

export type WriterKind = "Skin" | "World" | "Dynamic World" | "Texture" | "Addon";

export interface SequenceStep {
  kind: WriterKind;
  toastId: string;
  /** Whether a failure stops the run at once (a dynamic world + skin's skin writer does not). */
  stopsAtOnce: boolean;
  write(context: WriterContext): Promise<WriterOutcome>;
}

const skin = (toastId: string, stopsAtOnce = true): SequenceStep => ({
  kind: "Skin",
  toastId,
  stopsAtOnce,
  write: packageSkinPack,
});
const texture = (toastId: string): SequenceStep => ({ kind: "Texture", toastId, stopsAtOnce: true, write: packageTexturePack });
const world = (toastId: string): SequenceStep => ({ kind: "World", toastId, stopsAtOnce: true, write: packageWorldPack });
const dynamic = (toastId: string): SequenceStep => ({
  kind: "Dynamic World",
  toastId,
  stopsAtOnce: true,
  write: packageDynamicWorldPack,
});
const addon: SequenceStep = { kind: "Addon", toastId: "addOn-pack-error", stopsAtOnce: true, write: packageAddonPack };

/** The writers of a type in order; null for a type that cannot be packaged. */
export function contentSequence(project: Project): SequenceStep[] | null {
  switch (project.packType) {
    case PackType.SKIN:
      return [skin("skin-pack-error")];
    case PackType.WORLD:
      return [world("world-pack-error")];
    case PackType.DYNAMIC_WORLD:
      return [dynamic("dynamic-world-pack-error")];
    case PackType.WORLD_SKIN:
      return [world("world-pack-error"), skin("skin-pack-error")];
    case PackType.DYNAMIC_WORLD_SKIN:
      return [dynamic("dynamic-world-skin-pack-error"), skin("skin-pack-error", false)];
    case PackType.WORLD_TEXTURE:
      return [world("world-pack-error"), texture("world-texture-pack-error")];
    case PackType.DYNAMIC_WORLD_TEXTURE:
      return [dynamic("dynamic-world-skin-pack-error"), texture("dynamic-world-texture-pack-error")];
    case PackType.TEXTURE_PACK:
      return [texture("texture-pack-error")];
    case PackType.TEXTURE_SKIN:
      return [skin("skin-pack-error"), texture("texture-skin-pack-error")];
    case PackType.ADD_ON:
      return [addon];
    case PackType.MASHUP:
      return [
        skin("skin-pack-error"),
        texture("texture-skin-pack-error"),
        project.worldPack ? world("world-pack-error") : dynamic("dynamic-world-pack-error"),
      ];
    default:
      return null;
  }
}

/**
 * The texture pack's folder: N(TEXTURE_PACK), falling back to the type's unfinished name for a
 * world + texture, and to "unfinishedTexturePack" otherwise. A mash-up's is named like the
 * mash-up itself.
 */
export function textureFolderOf(project: Project, name: string): string {
  switch (project.packType) {
    case PackType.MASHUP:
      return name || "unfinishedTexturePack";
    case PackType.WORLD_TEXTURE:
    case PackType.DYNAMIC_WORLD_TEXTURE:
      return formattedName(project, PackType.TEXTURE_PACK) ?? fallbackPackName(project.packType);
    default:
      return formattedName(project, PackType.TEXTURE_PACK) ?? "unfinishedTexturePack";
  }
}

const NO_ICONS: WriterIcons = { world: null, resourcePack: null, behaviorPack: null };

/** The icons a type hands its writers; null for a type that cannot be packaged. */
export function iconsFor(project: Project): WriterIcons | null {
  const { worldIcon, resourcePackIcon, behaviorPackIcon } = project.arts;
  switch (project.packType) {
    case PackType.SKIN:
    case PackType.TEXTURE_PACK:
    case PackType.TEXTURE_SKIN:
      return NO_ICONS;
    case PackType.ADD_ON:
      return { world: null, resourcePack: resourcePackIcon, behaviorPack: behaviorPackIcon };
    case PackType.WORLD:
    case PackType.DYNAMIC_WORLD:
    case PackType.WORLD_SKIN:
    case PackType.DYNAMIC_WORLD_SKIN:
    case PackType.WORLD_TEXTURE:
    case PackType.DYNAMIC_WORLD_TEXTURE:
    case PackType.MASHUP:
      return { world: worldIcon, resourcePack: resourcePackIcon, behaviorPack: behaviorPackIcon };
    default:
      return null;
  }
}

/** Dynamic worlds are zipped without their "db" folders; a mash-up keeps them. */
export const excludedFoldersFor = (packType: PackType): string[] | undefined =>
  packType === PackType.DYNAMIC_WORLD || packType === PackType.DYNAMIC_WORLD_SKIN || packType === PackType.DYNAMIC_WORLD_TEXTURE
    ? ["db"]
    : undefined;
