// The window bar's menus: item texts (catalog keys), hints and actions.
import type { ActionName } from "./shortcuts";

export interface MenuItem {
  id: string;
  /** Catalog keys joined by a space. */
  label: readonly string[];
  hint?: string;
  action: ActionName;
  needsProject?: boolean;
}

export type MenuEntry = MenuItem | "separator";

export interface Menu {
  id: string;
  /** Catalog key of the menu's title; none for the menu drawn as an icon. */
  title?: string;
  items: readonly MenuEntry[];
}

export const WINDOW_MENUS: readonly Menu[] = [
  {
    id: "app",
    items: [
      { id: "settings", label: ["settings.title"], hint: "Ctr+,", action: "toggleSettings" },
      { id: "check-updates", label: ["settings.checkForUpdates"], hint: "Ctrl+U", action: "checkUpdates" },
      { id: "close", label: ["windowBar.files.close"], hint: "Ctr + Q", action: "close" },
    ],
  },
  {
    id: "file",
    title: "windowBar.files.file",
    items: [
      { id: "import", label: ["windowBar.files.import", "windowBar.files.file"], hint: "Ctrl+I", action: "openImport" },
      { id: "save", label: ["windowBar.files.save", "windowBar.files.file"], hint: "Ctrl+S", action: "save" },
      {
        id: "export",
        label: ["windowBar.files.export", "windowBar.files.file"],
        hint: "Ctrl+E",
        action: "exportProject",
        needsProject: true,
      },
      "separator",
      { id: "open-project-folder", label: ["windowBar.files.openProjectFolder"], action: "openProjectFolder" },
      "separator",
      { id: "reset-project", label: ["settings.resetProject"], action: "reset" },
      { id: "save-unfinished", label: ["windowBar.files.saveUnfinishedPackage"], action: "saveUnfinishedPackage" },
    ],
  },
  {
    id: "edit",
    title: "windowBar.edit.edit",
    items: [
      { id: "undo", label: ["windowBar.edit.undo"], hint: "Ctrl+Z", action: "undo" },
      { id: "redo", label: ["windowBar.edit.redo"], hint: "Ctrl+Y", action: "redo" },
      "separator",
      { id: "copy", label: ["windowBar.edit.copy"], hint: "Ctrl+C", action: "copy" },
      { id: "cut", label: ["windowBar.edit.cut"], hint: "Ctrl+X", action: "cut" },
      { id: "paste", label: ["windowBar.edit.paste"], hint: "Ctrl+V", action: "paste" },
      { id: "select-all", label: ["windowBar.edit.selectAll"], hint: "Ctrl+A", action: "selectAll" },
    ],
  },
  {
    id: "help",
    title: "windowBar.help.help",
    items: [
      { id: "report-bug", label: ["windowBar.help.reportBug"], action: "reportBug" },
      { id: "discord", label: ["windowBar.help.discord"], action: "discord" },
    ],
  },
];
