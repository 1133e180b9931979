// The host's named commands, one typed function each, so domain code never spells a command
// or its argument names. Each resolves with what the host answers; where the host may answer
// an unexpected shape (a failure is `false`, a refusal a rejection), the result is `unknown`
// and the caller checks it, as it must for anything crossing the channel.
import { invoke } from "./core";

/** The game-version document as the host relays it. */
export interface BedrockWindowsVersions {
  versions: Array<string | { value: string }>;
  stable: string;
}

/** Where an add-on's pack folders are renamed on the way (both optional). */
export interface PackFolderRenames {
  pathToReplace?: string;
  bpFolderName?: string;
  rpFolderName?: string;
}

export interface ExtractRequest {
  filePath: string;
  fileTargetPath: string;
  /** Removes the archive afterwards (honoured only inside the projects folder). */
  deleteFile: boolean;
  pathToReplace?: string;
}

export interface PackageRequest {
  path: string;
  finalFilePath: string;
  excludedFolders?: string[];
  excludedFiles?: string[];
}

export const commands = {
  /** Opens a folder of the data folder in the file manager; true when it was opened. */
  openSomething: (path: string) => invoke<boolean>("open_something", { path }),
  getBedrockWindowsVersions: () => invoke<BedrockWindowsVersions>("get_bedrock_windows_versions"),
  /** Zips a folder into the archive the save dialog chose; true on success. */
  packagePack: (request: PackageRequest) => invoke<unknown>("package_pack", { ...request }),
  getSessionUUID: () => invoke<unknown>("get_session_uuid"),
  getDeviceUniqueId: () => invoke<unknown>("get_device_unique_id"),
  /** Extracts an archive into a folder; true when every entry was written. */
  decompressZipFile: (request: ExtractRequest) => invoke<unknown>("decompress_zip_file", { ...request }),
  /** Extracts an add-on archive, renaming its pack folders on the way. */
  decompressAddonZipFile: (request: ExtractRequest & PackFolderRenames) =>
    invoke<unknown>("decompress_addon_zip_file", { ...request }),
  /** Copies a folder, renaming an add-on's pack folders on the way; true on success. */
  copyFolder: (request: { sourcePath: string; targetPath: string } & PackFolderRenames) =>
    invoke<unknown>("copy_folder_command", { ...request }),
  bringToFront: () => invoke<null>("bring_to_front", {}),
} as const;
