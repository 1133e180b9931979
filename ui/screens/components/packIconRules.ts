// When a pack icon card takes an icon. A card waits for its pack: the world icon for a world
// that is more than the empty template (its manifest has an id), a behavior or resource pack
// icon for a pack whose manifest carries a minimum engine version. Add-on and texture pack
// cards always take one; so does a resource pack card of a combined project type, whose
// resource pack comes with another component.
import { PackType, type PackPanelType } from "../../model/enums";
import type { Project, WorldContainer } from "../../model/types";

export type PackIconType = "worldIcon" | "behaviorPackIcon" | "resourcePackIcon" | "textureIcon";

/** The pack panels, and the texture pack page. */
export type IconPanelType = PackPanelType | "TEXTURE";

function worldContainer(project: Project, panel: IconPanelType): WorldContainer | null | undefined {
  if (panel === "WORLD") return project.worldPack;
  if (panel === "DYNAMIC_WORLD") return project.dynamicWorldPack;
  return null;
}

export function isPackIconCardEnabled(
  project: Project | null,
  iconType: PackIconType,
  panel: IconPanelType,
): boolean {
  if (panel === "ADDON" || panel === "TEXTURE" || iconType === "textureIcon") return true;
  if (!project) return false;
  const container = worldContainer(project, panel);
  switch (iconType) {
    case "worldIcon": {
      const world = container?.world;
      return !!world && world.manifest?.header?.uuid !== "";
    }
    case "behaviorPackIcon":
      return container?.behaviorPack?.manifest?.header?.min_engine_version !== undefined;
    case "resourcePackIcon":
      if (project.packType !== PackType.WORLD && project.packType !== PackType.DYNAMIC_WORLD) return true;
      return container?.resourcePack?.manifest?.header?.min_engine_version !== undefined;
  }
}

/** The image an art entry shows, or "" when it has neither an object URL nor a file URL. */
export function artImageSource(entry: { url_blob_path?: string; virtual_path?: string }): string {
  return entry.url_blob_path || entry.virtual_path || "";
}
