// Which pack writers a pack type runs, in order, with the name each gets and the toast id of
// its failure.
import { PackType } from "../../model/enums";
import type { CheckResult } from "../../model/results";
import type { ArtEntry, Project } from "../../model/types";
import {
  packageAddonPack,
  packageDynamicWorldPack,
  packageSkinPack,
  packageTexturePack,
  packageWorldPack,
  type LogFn,
  type SetErrorFn,
} from "../../packaging/writers";
import { fallbackPackName, formattedName } from "./packName";

export type WriterKind = "Skin" | "World" | "Dynamic World" | "Texture" | "Addon";

export interface WriterContext {
  project: Project;
  name: string;
  worldIcon: ArtEntry | null;
  resourcePackIcon: ArtEntry | null;
  behaviorPackIcon: ArtEntry | null;
  logError: LogFn;
  logInfo: LogFn;
  setError: SetErrorFn;
  force: boolean;
}

export interface SequenceStep {
  kind: WriterKind;
  toastId: string;
  /** Whether a failure stops the run at once (a dynamic world + skin's skin writer does not). */
  stopsAtOnce: boolean;
  run(context: WriterContext): Promise<CheckResult>;
}

const skin = (toastId: string, stopsAtOnce = true): SequenceStep => ({
  kind: "Skin",
  toastId,
  stopsAtOnce,
  run: (c) => packageSkinPack(c.project, c.logError, c.logInfo, c.name, c.setError, c.force),
});

type FolderName = (context: WriterContext) => string;

const texture = (toastId: string, folder: FolderName): SequenceStep => ({
  kind: "Texture",
  toastId,
  stopsAtOnce: true,
  run: (c) => packageTexturePack(c.project, c.logError, c.logInfo, folder(c), c.setError, c.force),
});

const world = (toastId: string): SequenceStep => ({
  kind: "World",
  toastId,
  stopsAtOnce: true,
  run: (c) =>
    packageWorldPack(c.project, c.setError, c.worldIcon, c.resourcePackIcon, c.behaviorPackIcon, c.logError, c.logInfo, c.force),
});

const dynamic = (toastId: string): SequenceStep => ({
  kind: "Dynamic World",
  toastId,
  stopsAtOnce: true,
  run: (c) =>
    packageDynamicWorldPack(c.project, c.setError, c.worldIcon, c.resourcePackIcon, c.behaviorPackIcon, c.logError, c.logInfo, c.force),
});

const addon: SequenceStep = {
  kind: "Addon",
  toastId: "addOn-pack-error",
  stopsAtOnce: true,
  run: (c) => packageAddonPack(c.project, c.setError, c.resourcePackIcon, c.behaviorPackIcon, c.logError, c.logInfo, c.force),
};

/** N(TEXTURE_PACK), else the given fallback. */
const textureName =
  (fallback: (c: WriterContext) => string): FolderName =>
  (c) =>
    formattedName(c.project, PackType.TEXTURE_PACK) ?? fallback(c);

const unfinishedTexture = () => "unfinishedTexturePack";
const typeFallback = (c: WriterContext) => fallbackPackName(c.project.packType);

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
      return [world("world-pack-error"), texture("world-texture-pack-error", textureName(typeFallback))];
    case PackType.DYNAMIC_WORLD_TEXTURE:
      return [dynamic("dynamic-world-skin-pack-error"), texture("dynamic-world-texture-pack-error", textureName(typeFallback))];
    case PackType.TEXTURE_PACK:
      return [texture("texture-pack-error", textureName(unfinishedTexture))];
    case PackType.TEXTURE_SKIN:
      return [skin("skin-pack-error"), texture("texture-skin-pack-error", textureName(unfinishedTexture))];
    case PackType.ADD_ON:
      return [addon];
    case PackType.MASHUP:
      return [
        skin("skin-pack-error"),
        // A mash-up's texture folder is named like the mash-up itself.
        texture("texture-skin-pack-error", (c) => c.name || "unfinishedTexturePack"),
        project.worldPack ? world("world-pack-error") : dynamic("dynamic-world-pack-error"),
      ];
    default:
      return null;
  }
}

/** The icons a type hands its writers: [world, resource pack, behavior pack]. */
export function iconsFor(project: Project): [ArtEntry | null, ArtEntry | null, ArtEntry | null] | null {
  const { worldIcon, resourcePackIcon, behaviorPackIcon } = project.arts;
  switch (project.packType) {
    case PackType.SKIN:
    case PackType.TEXTURE_PACK:
    case PackType.TEXTURE_SKIN:
      return [null, null, null];
    case PackType.ADD_ON:
      return [null, resourcePackIcon, behaviorPackIcon];
    case PackType.WORLD:
    case PackType.DYNAMIC_WORLD:
    case PackType.WORLD_SKIN:
    case PackType.DYNAMIC_WORLD_SKIN:
    case PackType.WORLD_TEXTURE:
    case PackType.DYNAMIC_WORLD_TEXTURE:
    case PackType.MASHUP:
      return [worldIcon, resourcePackIcon, behaviorPackIcon];
    default:
      return null;
  }
}

/** Dynamic worlds are zipped without their "db" folders; a mash-up keeps them. */
export const excludedFoldersFor = (packType: PackType): string[] | undefined =>
  packType === PackType.DYNAMIC_WORLD || packType === PackType.DYNAMIC_WORLD_SKIN || packType === PackType.DYNAMIC_WORLD_TEXTURE
    ? ["db"]
    : undefined;
