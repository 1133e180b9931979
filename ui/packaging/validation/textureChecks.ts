// Whether a texture pack can be packaged.
import type { CheckResult } from "../../model/results";
import type { PackRecord, Project } from "../../model/types";
import { hasPlainLangFileName } from "../packFormats";

const fail = (message: string): CheckResult => ({ success: false, message });

export function checkTextureFilesAndForms(texturePack: PackRecord | null | undefined): CheckResult {
  if (!texturePack) return fail("pack.errors.resourcePackUndefined");
  if (!texturePack.texts?.length || texturePack.texts[0].packName === "") {
    return fail("pack.errors.resourcePackNeedsName");
  }
  if ((texturePack.manifest?.header?.version ?? []).length === 0) return fail("pack.errors.resourcePackNeedsVersion");
  const modules = texturePack.manifest?.modules ?? [];
  if (modules.length === 0) return fail("pack.errors.resourcePackNeedsModules");
  if (modules.some((module) => !module.type)) return fail("pack.errors.resourcePackModuleNeedsType");
  if (!texturePack.texts.every(hasPlainLangFileName)) {
    return { success: false, message: "pack.errors.textLanguageNotAFileName", type: "bw.texture" };
  }
  return { success: true };
}

/**
 * A project's texture pack: its record, then its icon. The texture writer cannot write a pack
 * without `pack_icon.png` (it raises the run's error flag), so a missing icon is refused here,
 * before a run, rather than after every other check has passed.
 */
export function checkTexturePack(project: Pick<Project, "texturePack" | "arts">): CheckResult {
  const record = checkTextureFilesAndForms(project.texturePack);
  if (!record.success) return record;
  if (!project.arts?.textureIcon) return { success: false, message: "pack.errors.textureIconNotFound", type: "bw.texture" };
  return record;
}
