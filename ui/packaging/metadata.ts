// The configured authors and URL, written into every manifest's metadata before packaging.
import type { ManifestMetadata, PackManifest, Project, WorldContainer } from "../../model/types";
import { mergeAuthors, type AuthorsMode } from "../../packaging/packFormats";

export interface AuthorSettings {
  authors: string[];
  mode: AuthorsMode;
  url: string | undefined;
}

function withAuthors(metadata: ManifestMetadata, settings: AuthorSettings): ManifestMetadata {
  const next: ManifestMetadata = { ...metadata, authors: mergeAuthors(metadata.authors, settings.authors, settings.mode) };
  if (settings.url) next.url = settings.url;
  else delete next.url;
  return next;
}

/** Only manifests that already carry metadata get authors, unless `always`. */
function apply(manifest: PackManifest | undefined, settings: AuthorSettings, always = false, productType?: string): void {
  if (!manifest || (!manifest.metadata && !always)) return;
  const next = withAuthors(manifest.metadata ?? {}, settings);
  if (productType) next.product_type = productType;
  manifest.metadata = next;
}

function applyMap(container: WorldContainer | null, settings: AuthorSettings): void {
  apply(container?.world?.manifest, settings);
  apply(container?.resourcePack?.manifest, settings);
  apply(container?.behaviorPack?.manifest, settings);
}

/** Changes the project record in place. */
export function applyAuthorSettings(project: Project, settings: AuthorSettings): void {
  applyMap(project.worldPack, settings);
  applyMap(project.dynamicWorldPack, settings);
  apply(project.skinPack?.manifest, settings);
  apply(project.texturePack?.manifest, settings, true);
  apply(project.addonPack?.behaviorPack?.manifest, settings, true, "addon");
  apply(project.addonPack?.resourcePack?.manifest, settings, true, "addon");
}
