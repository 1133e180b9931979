// What the import dialog lists for an import target: the help text, the items that target can
// take in (in display order), when the analysis counts an item as found, which import flag
// its switch shows, and which import status stands for it. Pure data and predicates, so the
// dialog's rules can be read (and tested) apart from its layout.
import type { ImportTarget } from "../../../model/enums";
import type { PackAnalysis } from "../../../model/types";
import type { ImportFlags, ImportState, ImportStatus, ImportStatuses } from "../../../store/importState";

export type ImportItemId =
  | "skinPack"
  | "worldPack"
  | "dynamicWorldPack"
  | "behaviorPack"
  | "resourcePack"
  | "texturePack"
  | "arts";

export interface ImportItem {
  id: ImportItemId;
  /** Catalog key of the row's label. */
  label: string;
  found(analysis: PackAnalysis): boolean;
  flag: keyof ImportFlags;
  status(statuses: ImportStatuses): ImportStatus;
}

export const IMPORT_ITEMS: Readonly<Record<ImportItemId, ImportItem>> = {
  skinPack: {
    id: "skinPack",
    label: "project.skinPack",
    found: (a) => a.isSkinPack,
    flag: "skinPack",
    status: (s) => s.skinPack,
  },
  worldPack: {
    id: "worldPack",
    label: "project.world",
    // A dynamic world is listed as such, never also as a plain world.
    found: (a) => a.isWorldPack && !a.isDynamicWorldPack,
    flag: "worldPack",
    status: (s) => s.worldPack,
  },
  dynamicWorldPack: {
    id: "dynamicWorldPack",
    label: "home.dynamic_world",
    found: (a) => a.isDynamicWorldPack,
    flag: "dynamicWorldPack",
    status: (s) => s.dynamicWorldPack,
  },
  behaviorPack: {
    id: "behaviorPack",
    label: "bw.bp",
    found: (a) => a.hasBehaviorPack,
    flag: "worldBehaviorPack",
    status: (s) => s.worldBehaviorPack,
  },
  resourcePack: {
    id: "resourcePack",
    label: "bw.rp",
    // A lone resource pack is the texture pack row.
    found: (a) => a.hasResourcePack && !a.isTexturePack,
    flag: "worldResourcePack",
    status: (s) => s.worldResourcePack,
  },
  texturePack: {
    id: "texturePack",
    label: "project.texturePack",
    found: (a) => a.isTexturePack,
    flag: "texturePack",
    status: (s) => s.texturePack,
  },
  arts: {
    id: "arts",
    label: "project.art",
    found: (a) => a.hasMarketingArts || a.hasStoreArts,
    flag: "arts",
    // The statuses rank from busy to failed, so the larger one is the worse of the two.
    status: (s) => Math.max(s.marketingArts, s.storeArts) as ImportStatus,
  },
};

/** The items each target can take in, in the order the dialog lists them. */
export const ITEMS_BY_TARGET: Readonly<Record<ImportTarget, readonly ImportItemId[]>> = {
  NORMAL: ["skinPack", "worldPack", "dynamicWorldPack", "behaviorPack", "resourcePack", "texturePack", "arts"],
  WORLD: ["worldPack", "dynamicWorldPack", "behaviorPack", "resourcePack"],
  TEXTURE: ["texturePack"],
  ADDON: ["behaviorPack", "resourcePack"],
  DYNAMIC_WORLD: [],
  SKIN: [],
};

export const HELP_TEXT_KEYS: Readonly<Record<ImportTarget, string>> = {
  NORMAL: "pack.import.info.normal",
  WORLD: "pack.import.info.world",
  TEXTURE: "pack.import.info.texture",
  ADDON: "pack.import.info.addon",
  SKIN: "pack.import.info.skin",
  DYNAMIC_WORLD: "pack.import.info.dynamic_world",
};

/** The only switch the user may change; the others show what the analysis decided. */
export const USER_SWITCHABLE_FLAG: keyof ImportFlags = "arts";

export type AnalysisListing =
  | { kind: "noItemsForType" }
  | { kind: "nothingFound" }
  | { kind: "items"; items: readonly ImportItem[] };

/** What the analysis section shows for `target` once `analysis` is known. */
export function analysisListing(target: ImportTarget, analysis: PackAnalysis): AnalysisListing {
  const ids = ITEMS_BY_TARGET[target];
  if (ids.length === 0) return { kind: "noItemsForType" };
  const items = ids.map((id) => IMPORT_ITEMS[id]).filter((item) => item.found(analysis));
  return items.length === 0 ? { kind: "nothingFound" } : { kind: "items", items };
}

/**
 * The import button works with a chosen source and its analysis, when idle, and when a switch
 * the dialog lists is on: a flag the analysis set for a component the target does not take in
 * (a skin pack chosen for a world) imports nothing.
 */
export function canStartImport(state: ImportState, target: ImportTarget): boolean {
  const { packFilePath, packAnalysis, importing, importFlags } = state;
  if (!packFilePath || !packAnalysis || importing) return false;
  const listing = analysisListing(target, packAnalysis);
  return listing.kind === "items" && listing.items.some((item) => importFlags[item.flag]);
}

/** Resetting needs something chosen and no import running. */
export function canResetImport(state: ImportState): boolean {
  return Boolean(state.packFilePath) && !state.importing;
}
