// The pack name a packaging run works with, and the texture pack's folder name.
import { PackType } from "../model/enums";
import { getProjectNameFormatted } from "../model/projectName";
import type { Project } from "../model/types";

/** A name of dots only would name no file or folder ("." / ".."), so it counts as none. */
const usable = (name: string | undefined): string | undefined => (name && !/^\.+$/.test(name) ? name : undefined);

/** "unfinished" + the type with a capital + "Pack", as in unfinishedWorld_skinPack. */
export const fallbackPackName = (packType: PackType | string): string =>
  `unfinished${packType.charAt(0).toUpperCase()}${packType.slice(1)}Pack`;

export const formattedName = (project: Project, packType: PackType): string | undefined =>
  usable(getProjectNameFormatted(project, packType));

/** N: the project's formatted name for its type, or the fallback. */
export const packNameOf = (project: Project): string =>
  formattedName(project, project.packType) ?? fallbackPackName(project.packType);
