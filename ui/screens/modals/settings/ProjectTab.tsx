// The current project's facts and actions, then the default partner art and the authors.
import { useNavigate } from "react-router-dom";
import { toast } from "sonner";
import { PackType } from "../../../model/enums";
import { getProjectName } from "../../../model/projectName";
import type { PackAnalysis, Project } from "../../../model/types";
import { useAppStore } from "../../../store";
import { Button } from "../../components/Button";
import { useModals } from "../modalState";
import { AuthorsSetting } from "./AuthorsSetting";
import { clearProjectCache, openProjectsFolder, resetProject } from "./folderActions";
import { packInfoRows, TRANSLATED_VALUES } from "./packInfoRows";
import { PartnerArtChooser } from "./PartnerArtChooser";
import { SettingGroup, SettingRow } from "./SettingRow";

const ANALYSIS_FLAGS: ReadonlyArray<keyof PackAnalysis & string> = [
  "isSkinPack",
  "isWorldPack",
  "isDynamicWorldPack",
  "isAddonPack",
  "hasBehaviorPack",
  "hasResourcePack",
  "isTexturePack",
  "isResourcePack",
];

function InfoList({ rows }: { rows: ReadonlyArray<readonly [string, string]> }) {
  return (
    <dl className="grid grid-cols-[minmax(10rem,auto)_1fr] gap-x-6 gap-y-1 px-2">
      {rows.map(([label, value], i) => (
        <div key={i} className="contents">
          <dt className="font-semibold text-white/75">{label}</dt>
          <dd className="break-all">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function ProjectFacts({ project }: { project: Project }) {
  const t = useAppStore((s) => s.t);
  const debug = useAppStore((s) => s.debug);
  const { closeSettingsModal, openDeleteProjectModal } = useModals();
  const navigate = useNavigate();
  const na = t("settings.pack.notAvailable");
  const goHome = () => navigate("/", { replace: true });

  const specific = packInfoRows(project).map(([label, value]) => {
    const shown = value === null ? na : TRANSLATED_VALUES.has(String(value)) ? t(String(value)) : String(value);
    return [t(label), shown] as const;
  });
  const analysis = project.packAnalysis;

  const reset = () => {
    if (project.packType === PackType.NONE) {
      toast.error(t("settings.missingProject"));
      return;
    }
    openDeleteProjectModal(() => {
      closeSettingsModal();
      void resetProject(goHome);
    });
  };

  return (
    <>
      <SettingGroup title={t("settings.projectInfo")}>
        <InfoList
          rows={[
            [t("settings.projectName"), getProjectName(project) || na],
            [t("settings.projectUUID"), project.uuid || na],
            [t("settings.lastUpdated"), project.dateUpdated ? new Date(project.dateUpdated).toLocaleString() : na],
          ]}
        />
      </SettingGroup>
      <SettingGroup title={t("settings.specificPackInfo")}>
        <InfoList rows={specific} />
      </SettingGroup>
      {analysis && (
        <SettingGroup title={t("settings.packAnalysis.title")}>
          <InfoList
            rows={[
              [t("settings.packAnalysis.defaultPackName"), analysis.defaultPackName || na],
              ...ANALYSIS_FLAGS.map((flag) => [t(`settings.packAnalysis.${flag}`), analysis[flag] ? t("bw.yes") : t("bw.no")] as const),
              [t("settings.packAnalysis.fileOrFolderPath"), analysis.fileOrFolderPath || na],
            ]}
          />
        </SettingGroup>
      )}
      <SettingGroup title={t("windowBar.files.project")}>
        <SettingRow label={t("settings.openProjectFolder")}>
          <Button size="sm" variant="night-skye" onClick={() => void openProjectsFolder()}>
            {t("windowBar.files.open")}
          </Button>
        </SettingRow>
        {debug && (
          <SettingRow label={t("settings.debugProject")}>
            <Button size="sm" variant="night-skye" onClick={() => useAppStore.getState().debugProject()}>
              {t("windowBar.files.save")}
            </Button>
          </SettingRow>
        )}
        <SettingRow label={t("settings.resetProject")}>
          <Button size="sm" variant="raspberry" data-testid="settings-reset-project" onClick={reset}>
            {t("bw.reset")}
          </Button>
        </SettingRow>
        <SettingRow label={t("settings.clearProjectCache")}>
          <Button
            size="sm"
            variant="raspberry"
            data-testid="settings-clear-cache"
            onClick={() => {
              closeSettingsModal();
              void clearProjectCache(goHome);
            }}
          >
            {t("bw.delete")}
          </Button>
        </SettingRow>
      </SettingGroup>
    </>
  );
}

export function ProjectTab() {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  return (
    <div className="flex flex-col gap-6">
      <h2 className="text-2xl">{t("project.title")}</h2>
      {project && <ProjectFacts project={project} />}
      <PartnerArtChooser />
      <AuthorsSetting />
    </div>
  );
}
