// Where the app keeps its files, under the data folder the shell reports.
import { isPlainSegment } from "../model/safePaths";
import { appDataDir, appLocalDataDir, join } from "../shell/path";

export const SETTINGS_FILE = "settings.json";
export const DEFAULT_PARTNER_ART_FILE = "defaultPartnerArt.jpg";

export const settingsPath = async () => join(await appDataDir(), SETTINGS_FILE);

export const assetsFolder = async () => join(await appDataDir(), "Assets");

/** The one place the default partner art lives; a path stored anywhere else is never used. */
export const defaultPartnerArtPath = async () => join(await assetsFolder(), DEFAULT_PARTNER_ART_FILE);

export function requireId(id: string, what: string): string {
  // An empty id would turn "Sessions/<id>/..." or "Projects/<id>/" into a shared parent folder.
  if (!isPlainSegment(id)) throw new Error(`invalid ${what}: "${id}"`);
  return id;
}

export const sessionFolder = async (uuid: string) =>
  join(await appDataDir(), "Sessions", requireId(uuid, "session id"));

export const sessionFilePath = async (uuid: string) => join(await sessionFolder(uuid), "session.json");

/** The projects folder as the sweep sees it (the local data folder; the same folder here). */
export const localProjectsFolder = async () => join(await appLocalDataDir(), "Projects");

export const projectFolder = async (uuid: string) =>
  join(await appDataDir(), "Projects", requireId(uuid, "project id"));

export const projectFilePath = async (uuid: string) => join(await projectFolder(uuid), "project.json");
