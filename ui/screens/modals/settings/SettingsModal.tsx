// The settings dialog: General, Project and Changelog tabs, and the ids and version below.
import { motion } from "framer-motion";
import { useState } from "react";
import { shellConfig } from "../../../shell/core";
import { useAppStore } from "../../../store";
import { cn } from "../../components/cn";
import { CloseButton, Modal } from "../Modal";
import { useModals } from "../modalState";
import { ChangelogTab } from "./ChangelogTab";
import { GeneralTab } from "./GeneralTab";
import { ProjectTab } from "./ProjectTab";

const TABS = [
  { id: "general", label: "settings.general" },
  { id: "project", label: "settings.projectSettings" },
  { id: "changelog", label: "settings.changelog" },
] as const;

type TabId = (typeof TABS)[number]["id"];

const shortId = (uuid: string | undefined) => (uuid ? uuid.split("-")[0] : "");

export function SettingsModal() {
  const t = useAppStore((s) => s.t);
  const sessionUUID = useAppStore((s) => s.sessionUUID);
  const projectUUID = useAppStore((s) => s.project?.uuid);
  const { isSettingsModalOpen, closeSettingsModal } = useModals();
  const [tab, setTab] = useState<TabId>("general");
  const version = shellConfig()?.version ?? "";

  return (
    <Modal isOpen={isSettingsModalOpen} onClose={closeSettingsModal} title=" " size="xl" showCloseButton={false} testId="settings-modal">
      <div className="flex items-center justify-between border-b-4 border-nearly-black bg-artic-skye px-4 py-2">
        <div role="tablist" className="flex gap-1">
          {TABS.map(({ id, label }) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              data-testid={`settings-tab-${id}`}
              onClick={() => setTab(id)}
              className={cn("relative rounded-md px-4 py-1.5 text-base font-bold uppercase", tab === id ? "text-white" : "text-white/70 hover:text-white")}
            >
              {tab === id && (
                <motion.span
                  layoutId="settings-tab-highlight"
                  transition={{ type: "spring", stiffness: 300, damping: 30 }}
                  className="absolute inset-0 rounded-md border-2 border-nearly-black bg-raspberry"
                />
              )}
              <span className="relative">{t(label)}</span>
            </button>
          ))}
        </div>
        <CloseButton onClick={closeSettingsModal} testId="settings-close" />
      </div>
      <div className="h-[60vh] overflow-y-auto px-6 py-5 scrollbar-thin" data-testid={`settings-body-${tab}`}>
        {tab === "general" && <GeneralTab />}
        {tab === "project" && <ProjectTab />}
        {tab === "changelog" && <ChangelogTab />}
      </div>
      <footer className="flex items-center justify-between gap-4 border-t-4 border-nearly-black bg-nearly-black/60 px-5 py-2 text-sm text-white/75">
        <div className="flex gap-5" data-testid="settings-ids">
          {sessionUUID && (
            <span>
              {t("settings.sessionID")}
              <span className="font-bold text-white">{shortId(sessionUUID)}</span>
            </span>
          )}
          {projectUUID && (
            <span>
              {t("settings.projectID")}
              <span className="font-bold text-white">{shortId(projectUUID)}</span>
            </span>
          )}
        </div>
        <span data-testid="settings-version">v{version}</span>
      </footer>
    </Modal>
  );
}
