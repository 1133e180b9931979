// Language and layout, updates and logs, project maintenance, advanced options.
import { useState } from "react";
import { AVAILABLE_LANGUAGES, LANGUAGE_LABELS } from "../../../model/languages";
import { useAppStore } from "../../../store";
import { Button } from "../../components/Button";
import { Checkbox } from "../../components/Checkbox";
import { cn } from "../../components/cn";
import { FolderIcon, RefreshIcon, TrashIcon } from "../../components/icons";
import { SelectField } from "../../components/SelectField";
import { manualUpdateCheck } from "../../layout/updates";
import { deleteSavedProjects, openLogFolder, openProjectsFolder } from "./folderActions";
import { RetentionChooser } from "./RetentionChooser";
import { SettingGroup, SettingRow } from "./SettingRow";

const LANGUAGE_OPTIONS = AVAILABLE_LANGUAGES.map((code) => ({ value: code, label: LANGUAGE_LABELS[code] }));

function SearchUpdatesButton() {
  const [busy, setBusy] = useState(false);
  const search = async () => {
    setBusy(true);
    try {
      await useAppStore.getState().getLatestMinecraftVersions(true);
      await manualUpdateCheck();
    } finally {
      setBusy(false);
    }
  };
  return (
    <Button size="icon" variant="night-skye" data-testid="settings-search-updates" disabled={busy} onClick={() => void search()}>
      <RefreshIcon className={cn(busy && "animate-spin")} />
    </Button>
  );
}

export function GeneralTab() {
  const t = useAppStore((s) => s.t);
  const language = useAppStore((s) => s.language);
  const animatedLayout = useAppStore((s) => s.animatedLayout);
  const retention = useAppStore((s) => s.deleteProjectEveryTime);
  const autoImportPackIcon = useAppStore((s) => s.autoImportPackIcon);
  const debug = useAppStore((s) => s.debug);
  const autoImportFile = useAppStore((s) => s.autoImportFile);
  const store = useAppStore.getState;

  return (
    <div className="flex flex-col gap-6">
      <h2 className="text-2xl">{t("settings.general")}</h2>
      <SettingGroup title={t("settings.languageAndLayout")}>
        <SettingRow label="Select Language" htmlFor="settings-language">
          <SelectField
            id="settings-language"
            data-testid="settings-language"
            className="w-40"
            value={language}
            options={LANGUAGE_OPTIONS}
            onValueChange={(code) => void store().changeLanguage(code)}
          />
        </SettingRow>
        <SettingRow label={t("settings.animatedLayout")} htmlFor="settings-animated">
          <Checkbox id="settings-animated" testId="settings-animated" checked={animatedLayout} onCheckedChange={(v) => void store().changeAnimatedLayout(v)} />
        </SettingRow>
      </SettingGroup>

      <SettingGroup title={t("settings.updatesAndLogs")}>
        <SettingRow label={t("settings.searchUpdates")}>
          <SearchUpdatesButton />
        </SettingRow>
        <SettingRow label={t("settings.openLogFolder")}>
          <Button size="icon" variant="night-skye" data-testid="settings-open-logs" onClick={() => void openLogFolder()}>
            <FolderIcon />
          </Button>
        </SettingRow>
        <SettingRow label={t("settings.openProjectFolder")}>
          <Button size="icon" variant="night-skye" data-testid="settings-open-projects" onClick={() => void openProjectsFolder()}>
            <FolderIcon />
          </Button>
        </SettingRow>
      </SettingGroup>

      <SettingGroup title={t("settings.projectMaintenance")}>
        <SettingRow label={t("settings.deleteOldProjectsEvery")}>
          <RetentionChooser value={retention} onChange={(days) => store().changeDeleteProjectEveryTime(days)} />
        </SettingRow>
        <SettingRow label={t("settings.deleteProjects")}>
          <Button size="icon" variant="raspberry" data-testid="settings-delete-projects" onClick={() => void deleteSavedProjects()}>
            <TrashIcon />
          </Button>
        </SettingRow>
      </SettingGroup>

      <SettingGroup title={t("settings.advancedOptions")}>
        <SettingRow label={t("settings.toggleApplyDefaultPackIcon")} htmlFor="settings-pack-icon">
          <Checkbox id="settings-pack-icon" checked={autoImportPackIcon} onCheckedChange={(v) => void store().changeAutoImportPackIcon(v)} />
        </SettingRow>
        <SettingRow label={t("settings.toggleDebugMode")} htmlFor="settings-debug">
          <Checkbox id="settings-debug" testId="settings-debug" checked={debug} onCheckedChange={(v) => void store().changeDebug(v)} />
        </SettingRow>
        <SettingRow label={t("settings.autoImportFile")} htmlFor="settings-auto-import">
          <Checkbox id="settings-auto-import" checked={autoImportFile} onCheckedChange={(v) => void store().changeAutoImportFile(v)} />
        </SettingRow>
      </SettingGroup>
    </div>
  );
}
