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
  /** Leaves a file in place that already holds its entry's size and CRC-32 (ZIP only). */
  keepUnchanged?: boolean;
}

export interface PackageRequest {
  path: string;
  finalFilePath: string;
  excludedFolders?: string[];
  excludedFiles?: string[];
}

/** Writes the entries of one pack folder of an archive into an archive of their own. */
export interface PackArchiveRequest {
  /** The imported archive. */
  filePath: string;
  /** The pack's folder inside the archive ("" for the whole archive); entries under "<packPath>/" are taken. */
  packPath: string;
  /** Entries whose name (below the pack folder) contains one of these are left out. */
  excluded: string[];
  /** Where the pack archive goes (inside the project's folder). */
  targetPath: string;
}

/** What a long archive job has done so far, sent as the "archive-progress" event. */
export interface ArchiveProgress {
  operation: "extract" | "copy" | "pack-archive" | "package";
  /** The job's target (the folder or archive being written). */
  target: string;
  done: number;
  total: number;
}

export const ARCHIVE_PROGRESS_EVENT = "archive-progress";

export const commands = {
  /**
   * Opens a folder of the data folder, or the folder holding an archive chosen in a save dialog
   * in this run, in the file manager; true when it was opened.
   */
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
  /**
   * Has the host copy a source chosen for an import whole while the import dialog is open, so
   * that the import's extraction or copy of it is one move; true once all of it was written.
   */
  stageImportContent: (sourcePath: string, isFolder: boolean) =>
    invoke<boolean>("stage_import_content", { sourcePath, isFolder }),
  /** Stops and removes the staged content of the source chosen last, if any. */
  discardStagedContent: () => invoke<null>("discard_staged_content", {}),
  bringToFront: () => invoke<null>("bring_to_front", {}),
  /** An archive's entry names in central-directory order, folders included; rejects when it cannot be read. */
  listArchiveEntries: (filePath: string) => invoke<string[]>("list_archive_entries", { filePath }),
  /** One entry's bytes; rejects when the entry is missing, too large or unreadable. */
  readArchiveEntry: (filePath: string, name: string) =>
    invoke<Uint8Array>("read_archive_entry", { filePath, name }),
  /** Many entries in one binary answer (./batchAnswer.ts); rejects when the archive cannot be read. */
  readArchiveEntries: (filePath: string, names: readonly string[]) =>
    invoke<Uint8Array>("read_archive_entries", { filePath, names }),
  /** Writes a pack's own archive; true on success, rejects with the reason otherwise. */
  writePackArchive: (request: PackArchiveRequest) => invoke<unknown>("write_pack_archive", { ...request }),
} as const;
