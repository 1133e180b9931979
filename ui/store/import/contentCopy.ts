// The content copy of an import (an archive's extraction or a folder's copy into the project's
// "out" folder) as a plan: what the host is asked to do, decided from the project the import
// builds. Pure: the import runs the plan.
//
// The copy is the longest step of a big import, and its plan depends only on the analysis, the
// pack type it gives and whether the project ends up with a world. For an import into no
// project, none of these changes while the components are read (only a texture pack read into
// an add-on or a world amends the analysis), so the import starts the copy as soon as the
// project's id is known and reads the components, builds and saves the project meanwhile. When
// the copy's turn comes, the plan is made again from the built project; the early copy is used
// only when both plans agree.
import { PackType, type ImportTarget } from "../../model/enums";
import { getPackTypeFromAnalysis } from "../../model/packType";
import { isStrictlyInside } from "../../model/safePaths";
import type { InitialAnalysis, PackAnalysis } from "../../model/types";
import { addonFolderNames, copyTargetFolder, type AddonFolderNames } from "../../import/copyTarget";
import type { ArchiveProgress } from "../../shell/commands";
import { join } from "../../shell/path";
import type { ImportFlags } from "../importState";

export type CopyKind = "unzip" | "clone";

export interface ContentCopyPlan {
  kind: CopyKind;
  /** The chosen archive or folder. */
  source: string;
  /** The project's "out" folder. */
  out: string;
  /** The folder that receives the content: "out" or a folder inside it. */
  destination: string;
  /** Cut off the front of every name. */
  pathToReplace: string | undefined;
  /** The add-on variant's folder names, or null for the plain extraction or copy. */
  addon: AddonFolderNames | null;
}

export interface ContentCopyInput {
  kind: CopyKind;
  source: string;
  /** The project's "out" folder (absolute, without a trailing "/"). */
  out: string;
  analysis: PackAnalysis;
  initial: InitialAnalysis;
  packType: PackType;
  hasWorld: boolean;
  target: ImportTarget;
}

/**
 * The copy `input` asks for. Throws when the destination the analysis leads to is not inside
 * "out": the stored paths are only a record, and outside names must not steer a write.
 */
export function planContentCopy(input: ContentCopyInput): ContentCopyPlan {
  const { kind, out, analysis, initial } = input;
  const rel = copyTargetFolder({
    analysis,
    initial,
    packType: input.packType,
    target: input.target,
    hasWorld: input.hasWorld,
    forExtraction: kind === "unzip",
  });
  const destination = rel ? join(out, rel) : out;
  if (destination !== out && !isStrictlyInside(out, destination)) {
    throw new Error(`The import target ${destination} lies outside ${out}`);
  }
  return {
    kind,
    source: input.source,
    out,
    destination,
    pathToReplace: analysis.pathToReplace ?? undefined,
    addon: addonFolderNames(initial),
  };
}

export function samePlan(a: ContentCopyPlan, b: ContentCopyPlan): boolean {
  return (
    a.kind === b.kind &&
    a.source === b.source &&
    a.out === b.out &&
    a.destination === b.destination &&
    a.pathToReplace === b.pathToReplace &&
    a.addon?.bpFolderName === b.addon?.bpFolderName &&
    a.addon?.rpFolderName === b.addon?.rpFolderName &&
    a.addon?.pathToReplace === b.addon?.pathToReplace
  );
}

/**
 * The plan of an import into no project, made before its components are read; null when reading
 * may still change it (a texture pack read into an add-on or a world amends the analysis).
 */
export function planBeforeReading(
  input: Omit<ContentCopyInput, "packType" | "hasWorld">,
  flags: ImportFlags,
): ContentCopyPlan | null {
  const { analysis: A, target } = input;
  if (readsTexturePack(A, flags) && (target === "ADDON" || target === "WORLD" || target === "DYNAMIC_WORLD")) {
    return null;
  }
  const hasWorld = readsWorld(A, flags) || readsDynamicWorld(A, flags);
  return planContentCopy({ ...input, packType: getPackTypeFromAnalysis(A), hasWorld });
}

/** Which components an import reads, by its analysis and the flags the user left on. */
export const readsWorld = (A: PackAnalysis, flags: ImportFlags) => A.isWorldPack && flags.worldPack && !A.isDynamicWorldPack;
export const readsDynamicWorld = (A: PackAnalysis, flags: ImportFlags) =>
  flags.dynamicWorldPack && A.isDynamicWorldPack && !A.isWorldPack;
export const readsTexturePack = (A: PackAnalysis, flags: ImportFlags) => A.isTexturePack && flags.texturePack;

const CONTENT_OPERATIONS: ReadonlySet<ArchiveProgress["operation"]> = new Set(["extract", "copy"]);

/**
 * The progress the import shows after `event`. The pack archives are written while the content
 * is copied; the bar follows the copy, the longer job, until it is done, instead of jumping
 * between the two.
 */
export function nextImportProgress(shown: ArchiveProgress | null, event: ArchiveProgress): ArchiveProgress {
  const copying = shown !== null && CONTENT_OPERATIONS.has(shown.operation) && shown.done < shown.total;
  if (copying && !CONTENT_OPERATIONS.has(event.operation)) return shown;
  return event;
}
