// The host's staged copy of the source chosen last for an import: asked for as soon as a source
// is chosen, and dropped when the source holds no pack or the import dialog is reset. The page
// never waits for either answer: the import's own extraction or copy takes the staged tree when
// it fits and otherwise runs as usual, so a failed staging costs nothing but the time.
import { commands } from "../../shell/commands";
import { isShellApp } from "../../shell/core";

function tellHost(call: () => Promise<unknown>): void {
  if (isShellApp()) void call().catch(() => undefined);
}

/** Has the host copy `path` whole while the source is analysed and the dialog is open. */
export function stageChosenSource(path: string, isFolder: boolean): void {
  tellHost(() => commands.stageImportContent(path, isFolder));
}

/** Stops and removes what the host staged for the source chosen last, if anything. */
export function discardStagedSource(): void {
  tellHost(() => commands.discardStagedContent());
}
