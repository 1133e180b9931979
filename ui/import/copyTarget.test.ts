import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ImportTarget } from "../model/enums";
import { getPackTypeFromAnalysis } from "../model/packType";
import { debug } from "../services/logger";
import { MANIFESTS, analyze, archiveFixture } from "./analysisTestKit";
import { addonFolderNames, copyTargetFolder, type AddonFolderNames } from "./copyTarget";

vi.mock("../services/logger");

beforeEach(() => vi.mocked(debug).mockClear());

interface Case {
  paths: string[];
  files: Record<string, string>;
  path: string;
  target: ImportTarget;
  isFolder?: boolean;
  hasWorld?: boolean;
}

async function targetFolder({ paths, files, path, target, isFolder = false, hasWorld = false }: Case): Promise<string> {
  const { packAnalysis, initialAnalyzeResult } = await analyze(paths, files, { path, isFolder, target });
  return copyTargetFolder({
    analysis: packAnalysis,
    initial: initialAnalyzeResult,
    packType: getPackTypeFromAnalysis(packAnalysis),
    target,
    hasWorld,
    forExtraction: !isFolder,
  });
}

const WORLD_TEMPLATE = {
  paths: ["manifest.json", "level.dat", "levelname.txt", "behavior_packs/BP/manifest.json"],
  files: { "manifest.json": MANIFESTS.world, "behavior_packs/BP/manifest.json": MANIFESTS.behavior },
};
const FLAT_TEXTURE = {
  paths: ["manifest.json", "pack_icon.png", "textures/blocks/stone.png"],
  files: { "manifest.json": MANIFESTS.resource },
};
const FOLDERED_TEXTURE = {
  paths: ["RP/manifest.json", "RP/pack_icon.png"],
  files: { "RP/manifest.json": MANIFESTS.resource },
};
const ADDON = {
  paths: ["behavior_packs/BP/manifest.json", "resource_packs/RP/manifest.json"],
  files: { "behavior_packs/BP/manifest.json": MANIFESTS.behavior, "resource_packs/RP/manifest.json": MANIFESTS.resource },
};
const SUBMISSION = {
  paths: ["MyPack/Content/world_template/manifest.json", "MyPack/Content/world_template/levelname.txt"],
  files: { "MyPack/Content/world_template/manifest.json": MANIFESTS.world },
};

describe("copyTargetFolder", () => {
  it.each<[string, Case, string]>([
    [".mctemplate", { ...WORLD_TEMPLATE, path: "/home/me/W.mctemplate", target: "NORMAL" }, "Content/world_template/"],
    [
      ".mcworld",
      { paths: ["level.dat", "levelname.txt", "db/CURRENT"], files: {}, path: "/home/me/W.mcworld", target: "WORLD" },
      "Content/world_template/",
    ],
    ["submission", { ...SUBMISSION, path: "/home/me/MyPack.zip", target: "NORMAL" }, ""],
    ["add-on in pack folders", { ...ADDON, path: "/home/me/A.mcaddon", target: "ADDON" }, "Content/"],
    [
      "flat behavior pack",
      { paths: ["manifest.json"], files: { "manifest.json": MANIFESTS.behavior }, path: "/home/me/Tools.mcpack", target: "ADDON" },
      "Content/behavior_packs/Tools.mcpack/",
    ],
    ["flat texture pack", { ...FLAT_TEXTURE, path: "/home/me/Shiny.zip", target: "TEXTURE" }, "Content/resource_packs/Shiny.zip/"],
    [
      "flat texture pack, normal import",
      { ...FLAT_TEXTURE, path: "/home/me/Shiny.zip", target: "NORMAL" },
      "Content/resource_packs/Shiny.zip/",
    ],
    [
      "flat texture pack into a world",
      { ...FLAT_TEXTURE, path: "/home/me/Shiny.zip", target: "WORLD", hasWorld: true },
      "Content/world_template/resource_packs/Shiny.zip/",
    ],
    [
      "texture pack in its own folder",
      { ...FOLDERED_TEXTURE, path: "/home/me/Shiny.zip", target: "TEXTURE" },
      "Content/resource_packs/",
    ],
    [
      "folder of a flat texture pack",
      { ...FLAT_TEXTURE, path: "/home/me/Shiny", target: "TEXTURE", isFolder: true },
      "Content/resource_packs/Shiny/",
    ],
    [
      "a resource_packs folder",
      { ...FOLDERED_TEXTURE, path: "/home/me/Content/resource_packs", target: "TEXTURE", isFolder: true },
      "Content/resource_packs/",
    ],
  ])("%s goes to out/%s", async (_name, input, expected) => {
    expect(await targetFolder(input)).toBe(expected);
  });

  it("logs the texture pack folder of a folder copy only", async () => {
    await targetFolder({ ...FLAT_TEXTURE, path: "/home/me/Shiny.zip", target: "TEXTURE" });
    expect(vi.mocked(debug)).not.toHaveBeenCalled();
    await targetFolder({ ...FLAT_TEXTURE, path: "/home/me/Shiny", target: "TEXTURE", isFolder: true });
    expect(vi.mocked(debug)).toHaveBeenCalledWith("|CLONE| Texture pack final folder", "Content/resource_packs/Shiny/");
  });
});

// The host's renaming of the add-on extraction: cut the prefix once from the front, then put the
// pack folder in front of the first occurrence of the behavior (else resource) pack's name.
function extractedName(name: string, { pathToReplace, bpFolderName, rpFolderName }: AddonFolderNames): string {
  const cut = pathToReplace !== "" && name.startsWith(pathToReplace) ? name.slice(pathToReplace.length) : name;
  for (const [folder, packName] of [["behavior_packs/", bpFolderName], ["resource_packs/", rpFolderName]]) {
    const at = cut.indexOf(packName);
    if (at >= 0) return cut.slice(0, at) + folder + cut.slice(at);
  }
  return cut;
}

describe("addonFolderNames", () => {
  it.each([
    ["MCLive2022BP", "MCLive2022RP", { bpFolderName: "MCLive2022BP", rpFolderName: "MCLive2022RP", pathToReplace: "" }],
    ["Top/BP", "Top/RP", { bpFolderName: "BP", rpFolderName: "RP", pathToReplace: "Top/" }],
    ["A/B/BP", "A/RP", { bpFolderName: "BP", rpFolderName: "RP", pathToReplace: "A/" }],
    ["A/BP", "B/RP", { bpFolderName: "BP", rpFolderName: "RP", pathToReplace: "" }],
    ["BP", "", null],
    ["", "RP", null],
  ])("%j and %j give %j", (bp, rp, expected) => {
    expect(addonFolderNames({ mcAddonBPFolderName: bp, mcAddonRPFolderName: rp })).toEqual(expected);
  });

  it("sorts an add-on in a top folder into the two pack folders", async () => {
    const paths = ["Top/", "Top/BP/", "Top/BP/manifest.json", "Top/BP/texts/en_US.lang", "Top/RP/", "Top/RP/manifest.json"];
    const { initialAnalyzeResult } = await analyze(paths, {
      "Top/BP/manifest.json": MANIFESTS.behavior,
      "Top/RP/manifest.json": MANIFESTS.resource,
    });
    const names = addonFolderNames(initialAnalyzeResult);
    expect(names).not.toBeNull();
    expect(paths.map((name) => extractedName(name, names!))).toEqual([
      "",
      "behavior_packs/BP/",
      "behavior_packs/BP/manifest.json",
      "behavior_packs/BP/texts/en_US.lang",
      "resource_packs/RP/",
      "resource_packs/RP/manifest.json",
    ]);
  });

  it("keeps an add-on archive with its pack folders at the root as it is (a real archive)", async () => {
    const { paths, manifests } = await archiveFixture("mclive2022.mcaddon");
    const { initialAnalyzeResult } = await analyze(paths, manifests);
    const names = addonFolderNames(initialAnalyzeResult)!;
    expect(extractedName("MCLive2022BP/manifest.json", names)).toBe("behavior_packs/MCLive2022BP/manifest.json");
    expect(extractedName("MCLive2022RP/texts/en_US.lang", names)).toBe("resource_packs/MCLive2022RP/texts/en_US.lang");
  });
});
