// What the window bar, the native menu and the shortcuts do; one place for all three.
import { useMemo } from "react";
import { useNavigate, type NavigateFunction } from "react-router-dom";
import { toast } from "sonner";
import { PackType } from "../../model/enums";
import { getSidebarSteps } from "../../packaging/validation/sidebarSteps";
import { isShellApp, shellConfig } from "../../shell/core";
import { commands } from "../../shell/commands";
import { appDataDir, join, sep } from "../../shell/path";
import { appWindow, clipboard, dialog, openUrl } from "../../shell/services";
import { useAppStore, useStepsStore } from "../../store";
import { manualUpdateCheck } from "../layout/updates";
import { useModals } from "../modals/modalState";
import type { ModalsApi } from "../modals/modalState";

export const PRODUCT_TITLE = "Stowmark By Larkspan";

/** Whether the development build's extras (saving on Ctrl+S and the native "Save File") are on. */
export const DEVELOPMENT_BUILD: boolean = import.meta.env.DEV;

const store = () => useAppStore.getState();

/**
 * Closes the app, asking first when a project is open. The window closes even when the last
 * save fails: the user has agreed to lose the data, and this is the only way to close it.
 */
export async function closeRequest(): Promise<void> {
  const { project, t } = store();
  if (!project) {
    await appWindow.close();
    return;
  }
  const confirmed = await dialog.confirm(t("settings.closeProjectPrompt"), {
    title: PRODUCT_TITLE,
    okLabel: t("windowBar.files.close"),
    cancelLabel: t("bw.cancel"),
  });
  if (!confirmed) return;
  try {
    // One last save of everything, after any save under way; a scheduled one is served by it.
    store().scheduleSave();
    await store().flushSave();
  } catch (err) {
    store().addError("[windowBar] [closeRequest] → Couldn't save before closing | ", err);
  }
  await appWindow.close();
}

export async function openProjectFolder(): Promise<void> {
  const project = store().project;
  if (!isShellApp() || !project?.uuid) return;
  const path = join(await appDataDir(), "Projects", project.uuid, "out") + sep;
  try {
    await commands.openSomething(path);
  } catch (err) {
    store().addError("[windowBar] [openProjectFolder] → Couldn't open the project folder | ", err);
  }
}

export function goToLastStep(navigate: NavigateFunction): void {
  const project = store().project;
  if (!project) return;
  const { steps, setCurrentStep } = useStepsStore.getState();
  const last = steps - 1;
  const route = getSidebarSteps(project.packType).stepsPath[last];
  if (last < 0 || !route) return;
  setCurrentStep(last);
  navigate(route);
}

export function resetRequest(navigate: NavigateFunction, modals: ModalsApi): void {
  const { project, t } = store();
  if (!project || project.packType === PackType.NONE) {
    toast.error(t("settings.missingProject"));
    return;
  }
  modals.openDeleteProjectModal(() => {
    navigate("/");
    setTimeout(() => void store().createProject(null), 300);
  });
}

async function openPublisherPage(key: "helpUrl" | "chatUrl" | "sourceUrl"): Promise<void> {
  const url = shellConfig()?.[key] ?? "";
  if (!url) {
    store().addWarn(`[windowBar] [openPage] → No address configured for ${key}`);
    return;
  }
  await openUrl(url).catch((err: unknown) => store().addError("[windowBar] [openPage] → ", url, err));
}

const selectedText = () => window.getSelection()?.toString() ?? "";

export async function copySelection(): Promise<void> {
  try {
    await clipboard.writeText(selectedText());
  } catch (err) {
    console.error("Failed to copy:", err);
  }
}

export async function cutSelection(): Promise<void> {
  try {
    await clipboard.writeText(selectedText());
    deleteSelection();
  } catch (err) {
    console.error("Failed to cut:", err);
  }
}

export async function pasteClipboard(): Promise<void> {
  try {
    insertText(await clipboard.readText());
  } catch (err) {
    console.error("Failed to paste:", err);
  }
}

function editableTarget(): HTMLInputElement | HTMLTextAreaElement | null {
  const active = document.activeElement;
  return active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement ? active : null;
}

/** Puts text in place of the selection, inside a text field so the form sees the change. */
function insertText(text: string): void {
  const field = editableTarget();
  if (field) {
    field.setRangeText(text, field.selectionStart ?? 0, field.selectionEnd ?? 0, "end");
    field.dispatchEvent(new Event("input", { bubbles: true }));
    return;
  }
  const selection = window.getSelection();
  if (!selection?.rangeCount) return;
  const range = selection.getRangeAt(0);
  range.deleteContents();
  range.insertNode(document.createTextNode(text));
}

function deleteSelection(): void {
  const field = editableTarget();
  if (field) {
    field.setRangeText("", field.selectionStart ?? 0, field.selectionEnd ?? 0, "end");
    field.dispatchEvent(new Event("input", { bubbles: true }));
    return;
  }
  window.getSelection()?.getRangeAt(0)?.deleteContents();
}

export function selectAll(): void {
  window.getSelection()?.selectAllChildren(document.body);
}

export interface ShellActions {
  toggleSettings(): void;
  openSettings(): void;
  toggleImport(): void;
  openImport(): void;
  checkUpdates(): void;
  close(): void;
  save(): void;
  exportProject(): void;
  openProjectFolder(): void;
  reset(): void;
  saveUnfinishedPackage(): void;
  undo(): void;
  redo(): void;
  copy(): void;
  cut(): void;
  paste(): void;
  selectAll(): void;
  reportBug(): void;
  discord(): void;
  about(): void;
  home(): void;
  hide(): void;
}

export function createShellActions(navigate: NavigateFunction, modals: ModalsApi): ShellActions {
  return {
    toggleSettings: () => (modals.isSettingsModalOpen ? modals.closeSettingsModal() : modals.openSettingsModal()),
    openSettings: () => modals.openSettingsModal(),
    toggleImport: () => (modals.isImportModalOpen ? modals.closeImportModal() : modals.openImportModal("NORMAL")),
    openImport: () => modals.openImportModal("NORMAL"),
    checkUpdates: () => void manualUpdateCheck(),
    close: () => void closeRequest(),
    save: () => void store().saveAllData(),
    exportProject: () => goToLastStep(navigate),
    openProjectFolder: () => void openProjectFolder(),
    reset: () => resetRequest(navigate, modals),
    saveUnfinishedPackage: () => {
      if (store().project) void store().packageProject(true);
    },
    undo: () => navigate(-1),
    redo: () => navigate(1),
    copy: () => void copySelection(),
    cut: () => void cutSelection(),
    paste: () => void pasteClipboard(),
    selectAll,
    reportBug: () => void openPublisherPage("helpUrl"),
    discord: () => void openPublisherPage("chatUrl"),
    about: () => void openPublisherPage("sourceUrl"),
    home: () => navigate("/", { replace: true }),
    hide: () =>
      void (async () => {
        if (!isShellApp()) return;
        if (await appWindow.isFocused()) await appWindow.minimize();
        await appWindow.show();
      })(),
  };
}

export function useShellActions(): ShellActions {
  const navigate = useNavigate();
  const modals = useModals();
  return useMemo(() => createShellActions(navigate, modals), [navigate, modals]);
}
