// The "Specific Pack Info" rows of the settings dialog, built from the project by its type.
import { PackType } from "../../../model/enums";
import type { PackManifest, PackRecord, PackText, Project, SkinPackRecord, WorldContainer } from "../../../model/types";

/** A label key and a value; a null value shows "Not Available". */
export type InfoRow = readonly [label: string, value: string | number | null];

interface Texted {
  texts?: PackText[];
  defaultLangIndex?: number;
}

const text = (pack: Texted | null | undefined): PackText | undefined => pack?.texts?.[pack.defaultLangIndex ?? 0];
const present = (value: string | undefined) => (value ? value : null);
const version = (manifest: PackManifest | undefined) =>
  Array.isArray(manifest?.header?.version) && manifest.header.version.length ? manifest.header.version.join(".") : null;

function packBlock(pack: PackRecord | SkinPackRecord | undefined): InfoRow[] {
  return [
    ["settings.pack.packName", present(text(pack)?.packName)],
    ["settings.pack.packDescription", present(text(pack)?.packDescription)],
    ["settings.pack.manifestVersion", version(pack?.manifest)],
  ];
}

function sidePacks(container: WorldContainer | { behaviorPack?: PackRecord; resourcePack?: PackRecord } | null): InfoRow[] {
  const rows: InfoRow[] = [];
  const bp = container?.behaviorPack;
  if (bp) {
    rows.push(
      ["settings.pack.behaviorPackName", present(text(bp)?.packName)],
      ["settings.pack.behaviorPackDescription", present(text(bp)?.packDescription)],
      ["settings.pack.manifestVersion", version(bp.manifest)],
      ["settings.pack.behaviorPackId", present(bp.manifest?.header?.uuid)],
    );
  }
  const rp = container?.resourcePack;
  if (rp) {
    rows.push(
      ["settings.pack.resourcePackName", present(text(rp)?.packName)],
      ["settings.pack.resourcePackDescription", present(text(rp)?.packDescription)],
      ["settings.pack.manifestVersion", version(rp.manifest)],
      ["settings.pack.resourcePackId", present(rp.manifest?.header?.uuid)],
    );
  }
  return rows;
}

export function packInfoRows(project: Project): InfoRow[] {
  switch (project.packType) {
    case PackType.SKIN: {
      const skins = project.skinPack;
      const [name, description, manifest] = packBlock(skins ?? undefined);
      return [
        ["project.packType", "project.skinPack"],
        name,
        description,
        ["settings.pack.numberOfSkins", skins?.skinList?.length ?? null],
        ["settings.pack.skinResolution", skins?.skinResolution ?? null],
        manifest,
      ];
    }
    case PackType.WORLD:
    case PackType.DYNAMIC_WORLD: {
      const dynamic = project.packType === PackType.DYNAMIC_WORLD;
      const container = dynamic ? project.dynamicWorldPack : project.worldPack;
      return [
        ["project.packType", dynamic ? "project.dynamicWorld" : "project.world"],
        ...packBlock(container?.world),
        ...sidePacks(container),
      ];
    }
    case PackType.TEXTURE_PACK:
      return [["project.packType", "project.texturePack"], ...packBlock(project.texturePack ?? undefined)];
    case PackType.ADD_ON:
      return [["project.packType", "project.addOn"], ...sidePacks(project.addonPack)];
    default:
      return [];
  }
}

/** Values that are catalog keys themselves (the pack type's name). */
export const TRANSLATED_VALUES = new Set([
  "project.skinPack",
  "project.world",
  "project.dynamicWorld",
  "project.texturePack",
  "project.addOn",
]);
