// The skin pack's skins.json, rebuilt from the skin list whenever the list changes.
import { getProjectNameFormatted } from "../../model/projectName";
import type { Project, SkinEntry, SkinsJsonSkin } from "../../model/types";
import { formatLocalizationSkinName, formatSkinFilePath } from "../../packaging/skinNames";
import { join } from "../../shell/path";
import { projectOutRoot } from "../../packaging/artPaths";
import { writeFileAtomic } from "../../services/atomicWrite";
import { SKIN_PACK_FOLDER } from "./folders";

export interface SkinsFile {
  skins: SkinsJsonSkin[];
  serialize_name?: string;
  localization_name?: string;
}

/** The file's content; the pack's names are left out while the project has no name. */
export function buildSkinsJson(project: Project, skinList: readonly SkinEntry[]): SkinsFile {
  const skins = skinList.map((skin) => ({
    localization_name: formatLocalizationSkinName(skin.name),
    geometry: skin.model === "default" ? "geometry.humanoid.custom" : "geometry.humanoid.customSlim",
    texture: formatSkinFilePath(skin.name, skin.model),
    type: skin.price,
  }));
  const name = getProjectNameFormatted(project);
  return name === undefined ? { skins } : { skins, serialize_name: name, localization_name: name };
}

/** Writes "Content/skin_pack/skins.json"; the folder is not created here. */
export async function writeSkinsJson(project: Project, skinList: readonly SkinEntry[]): Promise<void> {
  const path = join(await projectOutRoot(project.uuid), SKIN_PACK_FOLDER, "skins.json");
  await writeFileAtomic(path, JSON.stringify(buildSkinsJson(project, skinList), null, 4));
}
