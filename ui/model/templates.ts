// Frozen templates of the pack sub-records. New projects never share them: every new
// sub-record is made with `fromTemplate`, a deep copy, so edits of one project can reach
// neither the template nor another project.
import { ImportType } from "./enums";
import type {
  AddonContainer,
  AnalysedPackPaths,
  InitialAnalysis,
  PackAnalysis,
  PackManifest,
  PackRecord,
  PackText,
  ProjectArts,
  ProjectPaths,
  SkinPackRecord,
  WorldContainer,
} from "./types";

export type DeepReadonly<T> = T extends (infer U)[]
  ? readonly DeepReadonly<U>[]
  : T extends File | Blob
    ? T
    : T extends object
      ? { readonly [K in keyof T]: DeepReadonly<T[K]> }
      : T;

/** Freezes the value and everything it holds, so a change anywhere in it throws. */
export function deepFreeze<T>(value: T): DeepReadonly<T> {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value as DeepReadonly<T>;
}

/** An independent, mutable deep copy of a template. */
export function fromTemplate<T>(template: DeepReadonly<T>): T {
  return structuredClone(template) as T;
}

/** A fresh English text: "en_US.lang" with empty name, description and no translations. */
export function freshEnglishText(): PackText {
  return { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] };
}

function worldManifest(dynamic: boolean): PackManifest {
  return {
    format_version: 2,
    header: {
      name: "pack.name",
      description: "pack.description",
      version: [1, 0, 0],
      uuid: "",
      lock_template_options: true,
      base_game_version: [],
      ...(dynamic ? { allow_random_seed: true } : {}),
    },
    modules: [{ type: "world_template", uuid: "", version: [1, 0, 0] }],
    metadata: {},
  };
}

function worldRecord(dynamic: boolean): PackRecord {
  return {
    file: null,
    filePath: "",
    defaultLangIndex: 0,
    importType: ImportType.UNKNOWN,
    texts: [freshEnglishText()],
    manifest: worldManifest(dynamic),
  };
}

function addonRecord(moduleType: "data" | "resources"): PackRecord {
  return {
    file: null,
    filePath: "",
    defaultLangIndex: 0,
    importType: ImportType.UNKNOWN,
    manifest: {
      format_version: 2,
      header: { name: "pack.name", description: "pack.description", version: [], uuid: "", min_engine_version: [] },
      modules: [{ type: moduleType, uuid: "", version: [] }],
      dependencies: [],
      metadata: { product_type: "addon" },
    },
    texts: [freshEnglishText()],
    folderName: "Default_Pack",
  };
}

export const DEFAULT_SKIN_PACK = deepFreeze<SkinPackRecord>({
  manifest: {
    format_version: 2,
    header: { name: "pack.name", uuid: "", version: [1, 0, 0] },
    modules: [{ type: "skin_pack", uuid: "", version: [1, 0, 0] }],
    metadata: {},
  },
  skinList: [],
  skinsJSON: { skins: [], serialize_name: "", localization_name: "" },
  skinResolution: null,
  texts: [freshEnglishText()],
  defaultLangIndex: 0,
  importType: ImportType.UNKNOWN,
});

export const DEFAULT_WORLD_PACK = deepFreeze<WorldContainer>({ world: worldRecord(false) });

export const DEFAULT_DYNAMIC_WORLD_PACK = deepFreeze<WorldContainer>({ world: worldRecord(true) });

export const DEFAULT_TEXTURE_PACK = deepFreeze<PackRecord>({
  file: null,
  filePath: "",
  defaultLangIndex: 0,
  importType: ImportType.UNKNOWN,
  texts: [freshEnglishText()],
  manifest: {
    format_version: 2,
    header: { description: "pack.description", name: "pack.name", uuid: "", version: [], min_engine_version: [] },
    modules: [{ type: "resources", uuid: "", version: [1, 0, 0] }],
    dependencies: [],
    metadata: {},
  },
  folderName: "Default_Pack",
});

export const DEFAULT_ADDON_PACK = deepFreeze<AddonContainer>({
  behaviorPack: addonRecord("data"),
  resourcePack: addonRecord("resources"),
});

/** An art set with every entry null and both lists empty. */
export function emptyArts(partnerArt: ProjectArts["partnerArt"] = null): ProjectArts {
  return {
    keyArt: null,
    partnerArt,
    panorama: null,
    marketingArts: [],
    storeArts: [],
    packIcon: null,
    thumbnail: null,
    worldIcon: null,
    resourcePackIcon: null,
    behaviorPackIcon: null,
    textureIcon: null,
    customKeyArt: false,
    customPartnerArt: false,
    customPanorama: false,
  };
}

export function emptyPaths(): ProjectPaths {
  return { basePath: "", fileOrFolderPath: "", outPath: "" };
}

function emptyAnalysedPackPaths(): AnalysedPackPaths {
  return { textFiles: [], langJson: "", path: "", folderName: "", packIcon: null, manifest: "" };
}

/** The starting point of an import analysis. */
export function emptyPackAnalysis(): PackAnalysis {
  const { customKeyArt: _k, customPartnerArt: _p, customPanorama: _c, ...arts } = emptyArts();
  return {
    isSkinPack: false,
    isTexturePack: false,
    isWorldPack: false,
    isAddonPack: false,
    isDynamicWorldPack: false,
    isResourcePack: false,
    hasContent: false,
    defaultPackName: "",
    skinPackPaths: { skinFiles: [], textFiles: [], manifest: "", text_json: "", skins_json: "" },
    worldPackFilePaths: {
      textFiles: [],
      manifest: "",
      textJson: "",
      world_icon: null,
      world_behavior_packs_json: "",
      world_resource_packs_json: "",
      path: "",
    },
    hasBehaviorPack: false,
    behaviorPack: emptyAnalysedPackPaths(),
    hasResourcePack: false,
    resourcePack: emptyAnalysedPackPaths(),
    hasMarketingArts: false,
    hasStoreArts: false,
    arts,
    fileOrFolderPath: "",
    pathToReplace: null,
    isFolder: false,
  };
}

export function emptyInitialAnalysis(): InitialAnalysis {
  return {
    hasContent: false,
    hasSkinPackFormat: false,
    hasWorldPackFormat: false,
    hasMcWorldFormat: false,
    hasMcTemplateFormat: false,
    hasResourcePackFormat: false,
    hasBehaviorPackFormat: false,
    hasMcAddonFormat: false,
    isMcAddon: false,
    hasWorldFiles: false,
    mcAddonBPManifestPath: "",
    mcAddonRPManifestPath: "",
    mcAddonBPFolderName: "",
    mcAddonRPFolderName: "",
    bpFolderName: "",
    rpFolderName: "",
    isFlatAddonBp: false,
    isFlatAddonRp: false,
    isBehaviorPack: false,
    isResourcePack: false,
    isTexturePack: false,
  };
}
