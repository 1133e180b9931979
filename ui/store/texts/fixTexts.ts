// Completing the texts of imported packs: every pack gets an English-first text list and a
// name and description, made from the imported file's name when the pack had none.
import { getDefaultLangIndex } from "../../model/texts";
import type { PackAnalysis, PackRecord, PackText, Project, SkinPackRecord, WorldContainer } from "../../model/types";

interface Defaults {
  name: string;
  description: string;
}

const isBlank = (text: string | undefined | null) => !text || text.trim() === "";

/** English entries first, the others in their order. */
function englishFirst(texts: PackText[]): PackText[] {
  const english = (text: PackText) => text.packTextLanguage.toLowerCase() === "en_us.lang";
  return [...texts.filter(english), ...texts.filter((text) => !english(text))];
}

function completeTexts<T extends PackRecord | SkinPackRecord>(record: T, defaults: Defaults): T {
  if (!record.texts || record.texts.length === 0) {
    const text: PackText = {
      packTextLanguage: "en_US.lang",
      packName: defaults.name,
      packDescription: defaults.description,
      translations: [],
    };
    return { ...record, texts: [text], defaultLangIndex: 0 };
  }
  const texts = englishFirst(record.texts).map((text) => ({
    ...text,
    packName: isBlank(text.packName) ? defaults.name : text.packName,
    packDescription: isBlank(text.packDescription) ? defaults.description : text.packDescription,
  }));
  return { ...record, texts, defaultLangIndex: getDefaultLangIndex(texts) };
}

/** World, behavior and resource records also name their manifest through the language file. */
function completePack(record: PackRecord, defaults: Defaults): PackRecord {
  const named = record.manifest
    ? {
        ...record,
        manifest: { ...record.manifest, header: { ...record.manifest.header, name: "pack.name", description: "pack.description" } },
      }
    : record;
  return completeTexts(named, defaults);
}

function completeContainer(container: WorldContainer | null, analysis: PackAnalysis, worldFlag: boolean, name: string) {
  if (!container) return container;
  const next: WorldContainer = { ...container };
  if (worldFlag && next.world) {
    next.world = completePack(next.world, { name, description: `Default ${name} World Pack Description` });
  }
  if (analysis.hasBehaviorPack && next.behaviorPack) {
    next.behaviorPack = completePack(next.behaviorPack, {
      name: `${name} Behavior Pack`,
      description: `Default ${name} Behavior Pack Description`,
    });
  }
  if (analysis.hasResourcePack && next.resourcePack) {
    next.resourcePack = completePack(next.resourcePack, {
      name: `${name} Resource Pack`,
      description: `Default ${name} Resource Pack Description`,
    });
  }
  return next;
}

/**
 * Completes the project's imported packs (only when it has an analysis) and returns the same
 * project. The pack records are replaced, never changed, so records shared with the store's
 * project stay as they were. Add-on and texture packs keep their texts.
 */
export function fixProjectTexts(project: Project): Project {
  const analysis = project.packAnalysis;
  if (!analysis) return project;
  const name = analysis.defaultPackName;
  project.worldPack = completeContainer(project.worldPack, analysis, analysis.isWorldPack, name);
  project.dynamicWorldPack = completeContainer(project.dynamicWorldPack, analysis, analysis.isDynamicWorldPack, name);
  const skinPaths = analysis.skinPackPaths;
  const skinTextsMissing = !skinPaths?.text_json || !skinPaths?.textFiles?.length;
  if (project.skinPack && Array.isArray(project.skinPack.texts) && analysis.isSkinPack && skinTextsMissing) {
    project.skinPack = completeTexts(project.skinPack, { name, description: `Default ${name} Skin Pack Description` });
  }
  return project;
}
