import { describe, expect, it } from "vitest";
import { menuAction, shortcutAction, type ShortcutContext } from "./shortcuts";

const released: ShortcutContext = { hasProject: true, developmentBuild: false, desktop: true };
const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; shiftKey: boolean }> = {}) => ({
  key,
  ctrlKey: true,
  metaKey: false,
  shiftKey: false,
  ...mods,
});

describe("keyboard shortcuts", () => {
  it.each([
    ["q", press("q"), released, "close"],
    [",", press(","), released, "toggleSettings"],
    ["i", press("i"), released, "toggleImport"],
    ["Shift+I", press("I", { shiftKey: true }), released, "openProjectFolder"],
    ["Cmd+e", press("e", { ctrlKey: false, metaKey: true }), released, "exportProject"],
    ["e without a project", press("e"), { ...released, hasProject: false }, null],
    ["s in a released build", press("s"), released, null],
    ["s in a development build", press("s"), { ...released, developmentBuild: true }, "save"],
    ["h on the desktop", press("h"), released, "hide"],
    ["h in a browser", press("h"), { ...released, desktop: false }, null],
    ["q without Ctrl or Cmd", press("q", { ctrlKey: false }), released, null],
    ["an unbound key", press("k"), released, null],
  ] as const)("%s", (_name, event, context, action) => {
    expect(shortcutAction(event, context)).toBe(action);
  });

  it.each([
    ["quit", released, "close"],
    ["check_updates", released, "checkUpdates"],
    ["settings", released, "openSettings"],
    ["save_file", released, null],
    ["save_file", { ...released, developmentBuild: true }, "save"],
    ["export_file", { ...released, hasProject: false }, null],
    ["open_project_folder", { ...released, hasProject: false }, null],
    ["open_project_folder", released, "openProjectFolder"],
    ["reset_project", released, "reset"],
    ["something_else", released, null],
  ] as const)("menu item %s", (id, context, action) => {
    expect(menuAction(id, context)).toBe(action);
  });
});
