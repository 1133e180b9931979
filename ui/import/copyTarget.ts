// Where imported content goes inside a project's "out" folder, and how the host is told to sort
// an add-on's two packs on the way.
//
// The host extracts an archive (or copies a folder) into one destination folder, cutting
// `pathToReplace` off the front of every entry name; the add-on variant then puts "behavior_packs/"
// in front of the first occurrence of `bpFolderName` in a name (else "resource_packs/" in front of
// `rpFolderName`). The destination is chosen from the layout the analysis found, so that every
// layout ends in the game's own: "out/Content/world_template/..." for world exports,
// "out/Content/behavior_packs/<pack>/" and "out/Content/resource_packs/<pack>/" for packs and
// add-ons, and "out/" itself for a submission, which brings its own "Content/".
//
// Pure apart from one debug line; paths are relative to "out" and end with "/" ("" is "out").
import { PackType, type ImportTarget } from "../model/enums";
import type { InitialAnalysis, PackAnalysis } from "../model/types";
import { debug } from "../services/logger";
import { folderPart, lastSegment } from "./analysis";

export interface CopyTargetInput {
  analysis: PackAnalysis;
  initial: InitialAnalysis;
  /** The type of the project the content is copied into. */
  packType: PackType;
  target: ImportTarget;
  /** The project has a world or a dynamic world. */
  hasWorld: boolean;
  /** The content is extracted from an archive (false: a folder is copied). */
  forExtraction: boolean;
}

/** The folder inside "out" that receives the imported content ("" for "out" itself). */
export function copyTargetFolder(input: CopyTargetInput): string {
  const { analysis: A, initial: I, packType, target, hasWorld, forExtraction } = input;
  let rel = "";
  const isWorldType = packType === PackType.WORLD;

  if ((!I.hasMcWorldFormat && !A.hasContent && (A.isAddonPack || isWorldType)) || I.hasMcTemplateFormat) {
    rel = "Content/world_template/";
  }
  if (!A.hasContent && ((A.isAddonPack && !isWorldType) || I.hasMcWorldFormat)) rel = "Content/";
  if (!A.isAddonPack && !A.isTexturePack) return rel;

  // A flat pack (files at the root) is placed in a folder named after the source.
  const bpFolder = I.isFlatAddonBp ? A.behaviorPack.folderName : "";
  const rpFolder = I.isFlatAddonRp ? A.resourcePack.folderName : "";
  const onlyBehavior = A.hasBehaviorPack && !A.hasResourcePack;
  const onlyResource = A.hasResourcePack && !A.hasBehaviorPack;
  const pathToReplace = A.pathToReplace ?? "";

  switch (target) {
    case "WORLD":
    case "DYNAMIC_WORLD":
      if (!hasWorld) break;
      if (onlyBehavior) rel = `Content/world_template/behavior_packs/${bpFolder}`;
      else if (onlyResource) rel = `Content/world_template/resource_packs/${rpFolder}`;
      break;
    case "TEXTURE":
      if (A.hasContent || pathToReplace === "" || !A.isTexturePack) break;
      if (forExtraction) {
        if (!pathToReplace.includes("Content")) break;
        if (pathToReplace.endsWith("resource_packs/")) {
          rel = I.mcAddonRPFolderName !== "" ? "Content/resource_packs/" : pathToReplace;
        } else if (pathToReplace.endsWith("Content/")) {
          rel = "Content/";
        } else {
          rel = pathToReplace;
        }
      } else {
        if (A.fileOrFolderPath.endsWith("resource_packs")) rel = "Content/resource_packs/";
        else if (A.fileOrFolderPath.endsWith("Content")) rel = "Content/";
        else rel = pathToReplace;
        void debug("|CLONE| Texture pack final folder", rel);
      }
      break;
    case "NORMAL":
    case "ADDON":
      if (onlyBehavior) rel = `Content/behavior_packs/${bpFolder}`;
      else if (onlyResource && !A.hasContent) rel = `Content/resource_packs/${rpFolder}`;
      break;
    case "SKIN":
      break;
  }
  return rel;
}

/** What the add-on extraction or copy is told about the two pack folders. */
export interface AddonFolderNames {
  /** The behavior pack's folder name: "behavior_packs/" is put in front of it. */
  bpFolderName: string;
  /** The resource pack's folder name: "resource_packs/" is put in front of it. */
  rpFolderName: string;
  /** The folder both packs lie in, with its trailing "/", cut off the front first ("" for the root). */
  pathToReplace: string;
}

/**
 * The folder names for the add-on variant of extraction and copy, or null when the source does
 * not hold an add-on's two pack folders (both found outside "behavior_packs/" and
 * "resource_packs/"). The host inserts the pack folder in front of the name it is given, so it
 * gets the last segment of each pack folder, and the packs' common parent folder is cut off
 * first: "Top/BP/..." and "Top/RP/..." land in "behavior_packs/BP/..." and "resource_packs/RP/...".
 */
export function addonFolderNames(
  initial: Pick<InitialAnalysis, "mcAddonBPFolderName" | "mcAddonRPFolderName">,
): AddonFolderNames | null {
  const { mcAddonBPFolderName: bp, mcAddonRPFolderName: rp } = initial;
  if (bp === "" || rp === "") return null;
  const bpParent = folderPart(bp).split("/");
  const rpParent = folderPart(rp).split("/");
  const common: string[] = [];
  for (let i = 0; i < Math.min(bpParent.length, rpParent.length) && bpParent[i] === rpParent[i]; i++) {
    if (bpParent[i] !== "") common.push(bpParent[i]);
  }
  return {
    bpFolderName: lastSegment(bp),
    rpFolderName: lastSegment(rp),
    pathToReplace: common.length > 0 ? `${common.join("/")}/` : "",
  };
}
