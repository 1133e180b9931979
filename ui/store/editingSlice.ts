// The project editing actions (composition, merging imports, texts, resets, steps). They come
// with the editing module; until then they refuse.
import type { ImportTarget, PackType, TextTarget } from "../model/enums";
import type { PackRecord, Project, ProjectArts, WorldContainer } from "../model/types";
import { refuse } from "./notBuiltYet";
import type { SliceCreator } from "./storeTypes";

export type ResetWorldKind = "BEHAVIOR_PACK" | "RESOURCE_PACK" | "WORLD" | "DYNAMIC_WORLD";

export interface EditingSlice {
  createProject(type: PackType | null): Promise<Project | null>;
  migrateProjects(imported: Project, target: ImportTarget): Promise<Project>;
  mergeArts(newArts: ProjectArts, target: Project): Promise<ProjectArts>;
  fixProjectTexts(project: Project): Project;
  isEditing(type: PackType): boolean;
  getColorByPackType(): string;
  updateTextName(target: TextTarget, name: string, logged?: unknown): void;
  updateTextDescription(target: TextTarget, description: string, fallbackIndex?: number): void;
  updateTextValue(target: TextTarget, value: string, textIndex: number, translationIndex: number): void;
  addLanguage(target: TextTarget, language: string): void;
  removeLanguage(target: TextTarget, language: string): void;
  getIndexByLanguage(target: TextTarget, language: string): number;
  addLanguageKey(target: TextTarget, key: string, value: string): void;
  removeLanguageKey(target: TextTarget, key: string): void;
  updateWorldPackProps(props: Partial<WorldContainer>): void;
  updateResourcePackProps(props: Partial<PackRecord>, kind: "ADDON" | "TEXTURE_PACK"): void;
  updateBehaviorPackProps(props: Partial<PackRecord>, kind: "ADDON"): void;
  resetTexture(): Promise<boolean>;
  resetWorld(kind: ResetWorldKind): Promise<boolean>;
  goForward(): string;
  goBackward(): string;
  getCurrentStepRoute(): string;
}

export const createEditingSlice: SliceCreator<EditingSlice> = () => ({
  createProject: async () => refuse("createProject", null),
  migrateProjects: async (imported) => refuse("migrateProjects", imported),
  mergeArts: async (newArts) => refuse("mergeArts", newArts),
  fixProjectTexts: (project) => refuse("fixProjectTexts", project),
  isEditing: () => refuse("isEditing", false),
  getColorByPackType: () => refuse("getColorByPackType", "skin"),
  updateTextName: () => refuse("updateTextName", undefined),
  updateTextDescription: () => refuse("updateTextDescription", undefined),
  updateTextValue: () => refuse("updateTextValue", undefined),
  addLanguage: () => refuse("addLanguage", undefined),
  removeLanguage: () => refuse("removeLanguage", undefined),
  getIndexByLanguage: () => refuse("getIndexByLanguage", -1),
  addLanguageKey: () => refuse("addLanguageKey", undefined),
  removeLanguageKey: () => refuse("removeLanguageKey", undefined),
  updateWorldPackProps: () => refuse("updateWorldPackProps", undefined),
  updateResourcePackProps: () => refuse("updateResourcePackProps", undefined),
  updateBehaviorPackProps: () => refuse("updateBehaviorPackProps", undefined),
  resetTexture: async () => refuse("resetTexture", false),
  resetWorld: async () => refuse("resetWorld", false),
  goForward: () => refuse("goForward", "/"),
  goBackward: () => refuse("goBackward", "/"),
  getCurrentStepRoute: () => refuse("getCurrentStepRoute", "/"),
});
