// For tests: a project record with no packs, art or analysis, to which a test adds what it checks.
import { CreationType, type PackType } from "./enums";
import { emptyArts, emptyPaths } from "./templates";
import type { Project } from "./types";

export function bareProject(packType: PackType, change: Partial<Project> = {}): Project {
  return {
    uuid: "",
    packType,
    addonPack: null,
    dateCreated: 0,
    dateUpdated: 0,
    worldPack: null,
    dynamicWorldPack: null,
    skinPack: null,
    texturePack: null,
    arts: emptyArts(),
    paths: emptyPaths(),
    packAnalysis: null,
    initialAnalyzeResult: null,
    creationType: CreationType.NEW,
    ...change,
  };
}
