// The texture pack page: one wide card. The texture pack has a single name and description in
// every language, so an edit writes all of its text entries; the version is its manifest's.
import type { PackRecord } from "../../model/types";
import { getDefaultTextLanguage } from "../../model/texts";
import { useAppStore } from "../../store";
import { useModals } from "../modals/modalState";
import { DescriptionField, NameField, PackCard, VersionField } from "./PackCard";
import { isTexturePackLoaded, withEveryText } from "./packForms";

/** Merges `change` of the current texture pack into it, then schedules the save. */
function editTexturePack(change: (pack: PackRecord) => Partial<PackRecord>): void {
  const state = useAppStore.getState();
  const pack = state.project?.texturePack;
  if (!pack) return;
  state.updateResourcePackProps(change(pack), "TEXTURE_PACK");
  state.scheduleSave();
}

export function TexturePackPage() {
  const t = useAppStore((s) => s.t);
  const texturePack = useAppStore((s) => s.project?.texturePack);
  const art = useAppStore((s) => s.project?.arts?.textureIcon ?? null);
  const { openImportModal } = useModals();
  if (!texturePack) return null;

  const loaded = isTexturePackLoaded(texturePack);
  const text = getDefaultTextLanguage(texturePack);

  return (
    <div data-testid="texture-pack-page" className="mx-auto max-w-3xl">
      <PackCard
        data-testid="texture-pack-card"
        loaded={loaded}
        packLabel="home.texturePack"
        onLoad={() => openImportModal("TEXTURE")}
        onDelete={() => useAppStore.getState().resetTexture()}
        icon={{ iconType: "textureIcon", art, panelType: "TEXTURE" }}
      >
        <NameField
          label={t("pack.world.rpMeta")}
          value={text.packName}
          disabled={!loaded}
          onChange={(name) => editTexturePack((pack) => ({ texts: withEveryText(pack.texts, "packName", name) }))}
        />
        <VersionField
          label={t("bw.version")}
          version={texturePack.manifest?.header?.version}
          disabled={!loaded}
          onChange={(version) =>
            editTexturePack((pack) => ({
              manifest: { ...pack.manifest, header: { ...pack.manifest.header, version } },
            }))
          }
        />
        <DescriptionField
          label={t("pack.world.packDescription")}
          rows={6}
          value={text.packDescription}
          disabled={!loaded}
          placeholder={loaded ? t("pack.world.madeBy") : undefined}
          onChange={(description) =>
            editTexturePack((pack) => ({ texts: withEveryText(pack.texts, "packDescription", description) }))
          }
        />
      </PackCard>
    </div>
  );
}
