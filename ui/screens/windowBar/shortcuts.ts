// Window-wide keyboard shortcuts (Cmd or Ctrl held) and the native menu's identifiers, both
// mapped onto the shell's actions.
import type { ShellActions } from "./shellActions";

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

export interface ShortcutContext {
  hasProject: boolean;
  developmentBuild: boolean;
  desktop: boolean;
}

export type ActionName = keyof ShellActions;

/** The action a key press asks for, or null. */
export function shortcutAction(event: ShortcutKey, context: ShortcutContext): ActionName | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  switch (event.key) {
    case "q":
      return "close";
    case ",":
      return "toggleSettings";
    case "i":
    case "I":
      // With Shift held the key arrives upper case; it opens the project folder.
      return event.shiftKey ? "openProjectFolder" : "toggleImport";
    case "s":
      return context.developmentBuild ? "save" : null;
    case "e":
      return context.hasProject ? "exportProject" : null;
    case "h":
      return context.desktop ? "hide" : null;
    default:
      return null;
  }
}

/** The action of a native menu item, or null for an identifier the page does not handle. */
export function menuAction(id: string, context: ShortcutContext): ActionName | null {
  switch (id) {
    case "import_file":
      return "openImport";
    case "save_file":
      return context.developmentBuild ? "save" : null;
    case "export_file":
      return context.hasProject ? "exportProject" : null;
    case "open_project_folder":
      return context.hasProject ? "openProjectFolder" : null;
    case "save_unfinished_package":
      return "saveUnfinishedPackage";
    case "reset_project":
      return "reset";
    case "report_bug":
      return "reportBug";
    case "discord":
      return "discord";
    case "settings":
      return "openSettings";
    case "home":
      return "home";
    case "about":
      return "about";
    case "quit":
      return "close";
    case "check_updates":
      return "checkUpdates";
    default:
      return null;
  }
}
