// The cards of a world container's packs (the world, its behavior pack, its resource pack) and
// of an add-on's two packs. Each card reads its record from the current project and edits it
// through the store's text and manifest actions, then tells its page (`onEdited`), which
// finishes the edit: the world pages re-apply their default versions, every page schedules
// a save.
import {
  modalTypeMapBehavior,
  modalTypeMapResource,
  type ImportTarget,
  type PackPanelType,
  type TextTarget,
} from "../../model/enums";
import { getDefaultTextLanguage } from "../../model/texts";
import type { PackRecord, Project } from "../../model/types";
import { useAppStore } from "../../store";
import type { HeaderVersionField, ResetWorldKind } from "../../store/editingSlice";
import type { PackIconType } from "../components/packIconRules";
import { SelectInput } from "../components/SelectInput";
import { formatVersion, parseVersionText } from "../components/versionText";
import { useModals } from "../modals/modalState";
import { DescriptionField, Field, NameField, PackCard, VersionField } from "./PackCard";
import { isPackLoaded, isUnlistedVersion } from "./packForms";

export type WorldPanelType = Exclude<PackPanelType, "ADDON">;

export interface PackCardsProps {
  panel: PackPanelType;
  onEdited(): void;
}

type PackMember = "world" | "behaviorPack" | "resourcePack";

function packOf(project: Project | null, panel: PackPanelType, member: PackMember): PackRecord | undefined {
  if (!project) return undefined;
  if (panel === "ADDON") return member === "world" ? undefined : project.addonPack?.[member];
  const container = panel === "WORLD" ? project.worldPack : project.dynamicWorldPack;
  return container?.[member];
}

/** How one kind of card differs from the others. */
interface CardKind {
  member: PackMember;
  packLabel: string;
  nameLabel: string;
  target(panel: PackPanelType): TextTarget;
  reset(panel: PackPanelType): ResetWorldKind;
  importTarget(project: Project | null): ImportTarget;
  /** The manifest version offered against the game's version list. */
  engineField: Extract<HeaderVersionField, "base_game_version" | "min_engine_version">;
  /** An empty minimum engine version is flagged; an empty base game version is not. */
  emptyVersionWarns: boolean;
  /** Whether the description shows its "Made by..." hint. */
  hinted(loaded: boolean, project: Project | null): boolean;
  icon: PackIconType;
}

const packImportTarget = (project: Project | null): ImportTarget => (project?.addonPack ? "ADDON" : "WORLD");

const WORLD_CARD: CardKind = {
  member: "world",
  packLabel: "bw.worldPack",
  nameLabel: "bw.packName",
  target: (panel) => (panel === "DYNAMIC_WORLD" ? "DYNAMIC_WORLD" : "WORLD"),
  reset: (panel) => (panel === "DYNAMIC_WORLD" ? "DYNAMIC_WORLD" : "WORLD"),
  // Both world pages import through the world import, which tells the two kinds apart.
  importTarget: () => "WORLD",
  engineField: "base_game_version",
  emptyVersionWarns: false,
  hinted: (loaded) => loaded,
  icon: "worldIcon",
};

const BEHAVIOR_CARD: CardKind = {
  member: "behaviorPack",
  packLabel: "bw.bp",
  nameLabel: "pack.world.bpName",
  target: (panel) => modalTypeMapBehavior[panel],
  reset: () => "BEHAVIOR_PACK",
  importTarget: packImportTarget,
  engineField: "min_engine_version",
  emptyVersionWarns: true,
  hinted: (_loaded, project) => !!project?.arts?.behaviorPackIcon,
  icon: "behaviorPackIcon",
};

const RESOURCE_CARD: CardKind = {
  member: "resourcePack",
  packLabel: "bw.rp",
  nameLabel: "pack.world.rpName",
  target: (panel) => modalTypeMapResource[panel],
  reset: () => "RESOURCE_PACK",
  importTarget: packImportTarget,
  engineField: "min_engine_version",
  emptyVersionWarns: true,
  hinted: (loaded) => loaded,
  icon: "resourcePackIcon",
};

const TEST_IDS: Record<PackMember, string> = {
  world: "world-pack-card",
  behaviorPack: "behavior-pack-card",
  resourcePack: "resource-pack-card",
};

function RecordCard({ kind, panel, onEdited }: PackCardsProps & { kind: CardKind }) {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  const listed = useAppStore((s) => s.minecraftVersions).map((option) => option.value);
  const { openImportModal } = useModals();

  const record = packOf(project, panel, kind.member);
  const loaded = isPackLoaded(record);
  const text = getDefaultTextLanguage(record);
  const header = record?.manifest?.header;
  const engineVersion = header?.[kind.engineField];
  const target = kind.target(panel);
  const store = () => useAppStore.getState();

  const edited = (edit: () => void) => {
    edit();
    onEdited();
  };

  return (
    <PackCard
      data-testid={TEST_IDS[kind.member]}
      loaded={loaded}
      packLabel={kind.packLabel}
      onLoad={() => openImportModal(kind.importTarget(project))}
      onDelete={() => store().resetWorld(kind.reset(panel))}
      icon={{
        iconType: kind.icon,
        art: project?.arts?.[kind.icon] ?? null,
        isDefault: kind.member === "world",
        panelType: panel,
      }}
    >
      <NameField
        label={t(kind.nameLabel)}
        value={loaded ? text.packName : ""}
        disabled={!loaded}
        onChange={(name) => edited(() => store().updateTextName(target, name))}
      />
      <VersionField
        label={t("bw.version")}
        version={loaded ? header?.version : undefined}
        disabled={!loaded}
        onChange={(version) => edited(() => store().updateManifestVersion(target, "version", version))}
      />
      <Field
        label={t("pack.world.minEngineVersion")}
        render={(id) => (
          <SelectInput
            id={id}
            versionMode
            options={listed}
            value={loaded ? formatVersion(engineVersion) : ""}
            disabled={!loaded}
            danger={isUnlistedVersion(engineVersion, listed, kind.emptyVersionWarns)}
            onChange={(value) =>
              edited(() => store().updateManifestVersion(target, kind.engineField, parseVersionText(value)))
            }
          />
        )}
      />
      <DescriptionField
        label={t("pack.world.packDescription")}
        rows={10}
        value={loaded ? text.packDescription : ""}
        disabled={!loaded}
        placeholder={kind.hinted(loaded, project) ? t("pack.world.madeBy") : undefined}
        onChange={(description) => edited(() => store().updateTextDescription(target, description))}
      />
    </PackCard>
  );
}

export function WorldPackCard(props: PackCardsProps & { panel: WorldPanelType }) {
  return <RecordCard kind={WORLD_CARD} {...props} />;
}

export function BehaviorPackCard(props: PackCardsProps) {
  return <RecordCard kind={BEHAVIOR_CARD} {...props} />;
}

export function ResourcePackCard(props: PackCardsProps) {
  return <RecordCard kind={RESOURCE_CARD} {...props} />;
}
