// The texts slice: the names, descriptions, languages and translation lines of the pack that a
// text target names, and the completion of imported texts.
import type { TextTarget } from "../model/enums";
import type { PackRecord, PackText, Project, Translation, WorldContainer } from "../model/types";
import type { SliceCreator } from "./storeTypes";
import { fixProjectTexts } from "./texts/fixTexts";
import { findTextRecord, hasTextList, withText, withTextRecord, type TextRecord } from "./texts/textRecords";
import { updateCurrentProject } from "./updateProject";

export interface TextsSlice {
  fixProjectTexts(project: Project): Project;
  updateTextName(target: TextTarget, name: string, logged?: unknown): void;
  updateTextDescription(target: TextTarget, description: string, fallbackIndex?: number): void;
  updateTextValue(target: TextTarget, value: string, textIndex: number, translationIndex: number): void;
  /** Appends `text`; answers the index an entry of that language had before, or -1. */
  addLanguage(target: TextTarget, text: PackText): number;
  removeLanguage(target: TextTarget, index: number): void;
  getIndexByLanguage(target: TextTarget, language: string): number;
  addLanguageKey(target: TextTarget, language: string, translation: Translation): void;
  removeLanguageKey(target: TextTarget, language: string, index: number): void;
}

/** The targets whose languages the language actions edit; the world ones need an entry first. */
const LANGUAGE_TARGETS: ReadonlySet<TextTarget> = new Set(["SKIN", "WORLD", "WORLD_RESOURCE_PACK", "WORLD_BEHAVIOR_PACK"]);
const needsExistingEntry = (target: TextTarget) => target !== "SKIN";

const indexOfLanguage = (record: TextRecord | undefined, language: string): number =>
  record?.texts?.findIndex((entry) => entry.packTextLanguage === language) ?? -1;

export const createTextsSlice: SliceCreator<TextsSlice> = (set, get) => {
  const publish = (change: (project: Project) => Project) => updateCurrentProject(set, get, change);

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

  return {
    fixProjectTexts,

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
      const previous = indexOfLanguage(record, text.packTextLanguage);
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
      return indexOfLanguage(languageRecord(target), language);
    },

    addLanguageKey(target, language, translation) {
      const record = languageRecord(target);
      const index = indexOfLanguage(record, language);
      if (!record || index < 0) return;
      publishRecord(target, withText(record, index, (text) => ({ ...text, translations: [...text.translations, translation] })));
    },

    removeLanguageKey(target, language, translationIndex) {
      const record = languageRecord(target);
      const index = indexOfLanguage(record, language);
      if (!record || index < 0) return;
      publishRecord(
        target,
        withText(record, index, (text) => ({ ...text, translations: text.translations.filter((_, i) => i !== translationIndex) })),
      );
    },
  };
};
