// The configured authors and URL, written into every manifest's metadata before packaging.
import type { ManifestMetadata, Project } from "../model/types";
import { mergeAuthors, type AuthorsMode } from "./packFormats";
import { manifestAt, patchOf, type ManifestChange, type PackSlot, type ProjectPatch } from "./projectPatch";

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

/** Where the authors go: world and dynamic-world manifests and the skin pack's only where they
 *  already carry metadata; the texture pack's and the add-on's always, the add-on's marked. */
const TARGETS: ReadonlyArray<{ slot: PackSlot; always: boolean; productType?: string }> = [
  ...(["worldPack", "dynamicWorldPack"] as const).flatMap((container) =>
    (["world", "resourcePack", "behaviorPack"] as const).map((member) => ({
      slot: `${container}.${member}` as const,
      always: false,
    })),
  ),
  { slot: "skinPack", always: false },
  { slot: "texturePack", always: true },
  { slot: "addonPack.behaviorPack", always: true, productType: "addon" },
  { slot: "addonPack.resourcePack", always: true, productType: "addon" },
];

/** The manifests of `project` with the author settings written into their metadata. */
export function authorSettingsPatch(project: Project, settings: AuthorSettings): ProjectPatch {
  const manifests: ManifestChange[] = [];
  for (const { slot, always, productType } of TARGETS) {
    const manifest = manifestAt(project, slot);
    if (!manifest || (!manifest.metadata && !always)) continue;
    const metadata = withAuthors(manifest.metadata ?? {}, settings);
    if (productType) metadata.product_type = productType;
    manifests.push({ slot, before: manifest, after: { ...manifest, metadata } });
  }
  return patchOf({ manifests });
}
