// The one context every pack writer takes, and what a writer gives back. A writer reads the
// project from the context and never changes it: what it changed in the record (identifiers,
// versions, where the skins went, the texture folder) comes back as a patch, which the run
// gathers and the store applies once.
import type { CheckResult } from "../../model/results";
import type { ArtEntry, Project } from "../../model/types";
import type { PackagingIO } from "../io";
import type { ProjectPatch } from "../projectPatch";

export type LogFn = (message: string, ...rest: unknown[]) => void;

/** The icons a pack type hands its writers; null where the type has none. */
export interface WriterIcons {
  world: ArtEntry | null;
  resourcePack: ArtEntry | null;
  behaviorPack: ArtEntry | null;
}

export interface WriterNames {
  /** N: names the archive, the arts, and the skin pack's serialization name. */
  pack: string;
  /** The folder below Content/resource_packs/ that the texture pack is written to. */
  textureFolder: string;
}

export interface WriterContext {
  /** The project as the run holds it: a snapshot, never the store's record. */
  project: Project;
  io: PackagingIO;
  force: boolean;
  names: WriterNames;
  icons: WriterIcons;
  logInfo: LogFn;
  logError: LogFn;
  /** Raises the run's error flag, forced or not: a run that lost a file is no plain success. */
  raiseError(): void;
}

export interface WriterOutcome {
  result: CheckResult;
  patch: ProjectPatch;
}
