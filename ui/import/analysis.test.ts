import { beforeEach, describe, expect, it, vi } from "vitest";
import { error, warn } from "../services/logger";
import { fileDefaultPackName, folderDefaultPackName } from "./analysis";
import {
  MANIFESTS,
  analyze,
  archiveFixture,
  fixtureText,
  flagsOn,
  folderFixture,
  kindsOf,
} from "./analysisTestKit";

vi.mock("../services/logger");

beforeEach(() => {
  vi.mocked(error).mockClear();
  vi.mocked(warn).mockClear();
});

const art = (path: string) => expect.objectContaining({ path });
const errorLines = () => vi.mocked(error).mock.calls.map(([message]) => message);

describe("default pack names", () => {
  it.each([
    ["folder", "/home/me/My Pack", "My Pack"],
    ["folder", "C:\\Users\\me\\My Pack", "My Pack"],
    ["folder", "/home/me/My Pack/", "My Pack"],
    ["file", "/home/me/Cool.World.mcworld", "Cool.World"],
    ["file", "C:\\packs\\Addon.mcaddon", "Addon"],
    ["file", "/home/me/README", "README"],
  ] as const)("%s %j gives %j", (kind, path, name) => {
    expect((kind === "folder" ? folderDefaultPackName : fileDefaultPackName)(path)).toBe(name);
  });
});

describe("a submission", () => {
  const TOP = [
    "MyPack/Content/world_template/manifest.json",
    "MyPack/Content/world_template/levelname.txt",
    "MyPack/Content/world_template/level.dat",
    "MyPack/Content/world_template/world_icon.jpeg",
    "MyPack/Content/world_template/world_behavior_packs.json",
    "MyPack/Content/world_template/texts/en_US.lang",
    "MyPack/Content/world_template/texts/languages.json",
    "MyPack/Content/world_template/behavior_packs/BP/manifest.json",
    "MyPack/Content/world_template/behavior_packs/BP/pack_icon.png",
    "MyPack/Content/world_template/behavior_packs/BP/texts/en_US.lang",
    "MyPack/Content/world_template/resource_packs/RP/manifest.json",
    "MyPack/Content/world_template/resource_packs/RP/pack_icon.png",
    "MyPack/Content/skin_pack/manifest.json",
    "MyPack/Content/skin_pack/skins.json",
    "MyPack/Content/skin_pack/steve.png",
    "MyPack/Content/skin_pack/texts/en_US.lang",
    "MyPack/Marketing Art/MyPack_MarketingKeyArt.psd",
    "MyPack/Marketing Art/MyPack_MarketingScreenshot_0.jpg",
    "MyPack/Marketing Art/MyPack_PartnerArt.png",
    "MyPack/Marketing Art/notes.txt",
    "MyPack/Store Art/MyPack_packicon_0.jpg",
    "MyPack/Store Art/MyPack_screenshot_1.jpg",
    "MyPack/Store Art/MyPack_panorama_0.jpg",
    "MyPack/Store Art/MyPack_Thumbnail_0.jpg",
  ];
  const FILES = {
    "MyPack/Content/world_template/manifest.json": MANIFESTS.world,
    "MyPack/Content/world_template/behavior_packs/BP/manifest.json": MANIFESTS.behavior,
    "MyPack/Content/world_template/resource_packs/RP/manifest.json": MANIFESTS.resource,
    "MyPack/Content/skin_pack/manifest.json": MANIFESTS.skin,
  };

  it("in a top folder records every path without it", async () => {
    const { packAnalysis: a, importFlags } = await analyze(TOP, FILES);
    expect(a.pathToReplace).toBe("MyPack/");
    expect(kindsOf(a)).toEqual([
      "hasContent",
      "isSkinPack",
      "isWorldPack",
      "isResourcePack",
      "hasBehaviorPack",
      "hasResourcePack",
      "hasMarketingArts",
      "hasStoreArts",
    ]);
    expect(a.worldPackFilePaths).toEqual({
      manifest: "Content/world_template/manifest.json",
      path: "Content/world_template/",
      world_icon: art("Content/world_template/world_icon.jpeg"),
      world_behavior_packs_json: "Content/world_template/world_behavior_packs.json",
      world_resource_packs_json: "",
      textJson: "Content/world_template/texts/languages.json",
      textFiles: ["Content/world_template/texts/en_US.lang"],
    });
    expect(a.behaviorPack).toEqual({
      path: "Content/world_template/behavior_packs/BP",
      manifest: "Content/world_template/behavior_packs/BP/manifest.json",
      folderName: "BP",
      packIcon: art("Content/world_template/behavior_packs/BP/pack_icon.png"),
      langJson: "",
      textFiles: ["Content/world_template/behavior_packs/BP/texts/en_US.lang"],
    });
    expect(a.resourcePack.packIcon).toEqual(art("Content/world_template/resource_packs/RP/pack_icon.png"));
    expect(a.skinPackPaths).toEqual({
      manifest: "Content/skin_pack/manifest.json",
      skins_json: "Content/skin_pack/skins.json",
      skinFiles: ["Content/skin_pack/steve.png"],
      text_json: "",
      textFiles: ["Content/skin_pack/texts/en_US.lang"],
    });
    expect(a.arts).toMatchObject({
      keyArt: art("Marketing Art/MyPack_MarketingKeyArt.psd"),
      partnerArt: art("Marketing Art/MyPack_PartnerArt.png"),
      marketingArts: [art("Marketing Art/MyPack_MarketingScreenshot_0.jpg")],
      packIcon: art("Store Art/MyPack_packicon_0.jpg"),
      storeArts: [art("Store Art/MyPack_screenshot_1.jpg")],
      panorama: art("Store Art/MyPack_panorama_0.jpg"),
      thumbnail: art("Store Art/MyPack_Thumbnail_0.jpg"),
    });
    expect(flagsOn(importFlags)).toEqual([
      "arts",
      "skinPack",
      "texturePack",
      "worldBehaviorPack",
      "worldPack",
      "worldResourcePack",
    ]);
  });

  it("cuts the top folder once, from the front only", async () => {
    const paths = [
      "Pack/Content/skin_pack/manifest.json",
      "Pack/Content/skin_pack/Pack/steve.png",
      "Pack/Content/skin_pack/texts/Pack/en_US.lang",
    ];
    const { packAnalysis: a } = await analyze(paths, { "Pack/Content/skin_pack/manifest.json": MANIFESTS.skin });
    expect(a.pathToReplace).toBe("Pack/");
    expect(a.skinPackPaths.skinFiles).toEqual(["Content/skin_pack/Pack/steve.png"]);
    expect(a.skinPackPaths.textFiles).toEqual(["Content/skin_pack/texts/Pack/en_US.lang"]);
  });

  // The kind is judged once every entry is known: the order of the listing does not matter
  // (archives this app writes list the "Content/" folder entry first).
  it.each([
    ["a world, manifest first", ["Content/world_template/manifest.json", "Content/world_template/db/CURRENT"], false],
    ["a world, folder entries first", ["Content/", "Content/world_template/db/CURRENT", "Content/world_template/manifest.json"], false],
    ["a skin pack, folder entries first", ["Content/", "Content/skin_pack/", "Content/skin_pack/manifest.json"], false],
    ["loose content only", ["Content/", "Content/world_template/db/CURRENT"], true],
  ])("%s is a texture pack too: %s", async (_, paths, texture) => {
    const { packAnalysis: a } = await analyze(paths, { "Content/world_template/manifest.json": MANIFESTS.world });
    expect(a.isWorldPack).toBe(paths.includes("Content/world_template/manifest.json"));
    expect(a.isTexturePack).toBe(texture);
    expect(a.pathToReplace).toBeNull();
  });
});

describe("an add-on", () => {
  it("in pack folders without Content/ (a real folder with art)", async () => {
    const { paths, manifests } = folderFixture("addon-folder");
    const { packAnalysis: a, initialAnalyzeResult: i, importFlags } = await analyze(paths, manifests, {
      path: "/home/me/addon-folder",
      isFolder: true,
      target: "ADDON",
    });
    expect(i).toMatchObject({ isMcAddon: true, bpFolderName: "aop_mobsbp", rpFolderName: "aop_mobsrp" });
    expect(kindsOf(a)).toEqual([
      "isAddonPack",
      "isResourcePack",
      "hasBehaviorPack",
      "hasResourcePack",
      "hasMarketingArts",
      "hasStoreArts",
    ]);
    expect(a.pathToReplace).toBe("Content/");
    expect(a.behaviorPack).toEqual({
      path: "Content/behavior_packs/aop_mobsbp",
      manifest: "behavior_packs/aop_mobsbp/manifest.json",
      folderName: "aop_mobsbp",
      packIcon: art("Content/behavior_packs/aop_mobsbp/pack_icon.png"),
      langJson: "behavior_packs/aop_mobsbp/texts/languages.json",
      textFiles: ["behavior_packs/aop_mobsbp/texts/en_US.lang"],
    });
    expect(a.resourcePack).toMatchObject({
      path: "Content/resource_packs/aop_mobsrp",
      manifest: "resource_packs/aop_mobsrp/manifest.json",
      folderName: "aop_mobsrp",
      packIcon: art("Content/resource_packs/aop_mobsrp/pack_icon.png"),
    });
    expect(a.arts.keyArt).toEqual(art("Marketing Art/aopmoremobs_MarketingKeyArt.jpg"));
    expect(a.arts.marketingArts).toHaveLength(6);
    expect(a.arts.storeArts).toHaveLength(5);
    expect(a.arts.thumbnail).toEqual(art("Store Art/aopmoremobs_Thumbnail.jpg"));
    expect(flagsOn(importFlags)).toEqual(["addonPack", "arts", "texturePack", "worldBehaviorPack", "worldResourcePack"]);
  });

  it("with its two pack folders at the root (a real archive)", async () => {
    const { paths, manifests } = await archiveFixture("mclive2022.mcaddon");
    const { packAnalysis: a, initialAnalyzeResult: i } = await analyze(paths, manifests, {
      path: "/home/me/mclive2022.mcaddon",
    });
    expect(i).toMatchObject({
      isMcAddon: true,
      mcAddonBPManifestPath: "MCLive2022BP/manifest.json",
      mcAddonBPFolderName: "MCLive2022BP",
      mcAddonRPManifestPath: "MCLive2022RP/manifest.json",
      mcAddonRPFolderName: "MCLive2022RP",
    });
    expect(kindsOf(a)).toEqual(["isAddonPack", "isResourcePack", "hasBehaviorPack", "hasResourcePack"]);
    expect(a.behaviorPack).toEqual({
      path: "Content/behavior_packs/MCLive2022BP/",
      manifest: "MCLive2022BP/manifest.json",
      folderName: "MCLive2022BP/",
      packIcon: art("Content/behavior_packs/MCLive2022BP/pack_icon.png"),
      langJson: "",
      textFiles: [],
    });
    expect(a.resourcePack).toEqual({
      path: "Content/resource_packs/MCLive2022RP/",
      manifest: "MCLive2022RP/manifest.json",
      folderName: "MCLive2022RP/",
      packIcon: art("Content/resource_packs/MCLive2022RP/pack_icon.png"),
      langJson: "",
      textFiles: ["MCLive2022RP/texts/en_US.lang"],
    });
    expect(a.pathToReplace).toBe("Content/resource_packs/");
    expect(vi.mocked(warn)).toHaveBeenCalledWith(
      "|ANALYZE| Behavior Pack Manifest Content",
      manifests["MCLive2022BP/manifest.json"],
    );
  });

  it("in a top folder keeps the whole pack folder paths for the extraction to sort", async () => {
    const paths = ["Top/", "Top/BP/", "Top/BP/manifest.json", "Top/BP/pack_icon.png", "Top/RP/", "Top/RP/manifest.json"];
    const files = {
      "Top/BP/manifest.json": fixtureText("addon-folder/behavior_packs/aop_mobsbp/manifest.json"),
      "Top/RP/manifest.json": fixtureText("addon-folder/resource_packs/aop_mobsrp/manifest.json"),
    };
    const { packAnalysis: a, initialAnalyzeResult: i } = await analyze(paths, files);
    expect(i).toMatchObject({ isMcAddon: true, mcAddonBPFolderName: "Top/BP", mcAddonRPFolderName: "Top/RP" });
    expect(a.isAddonPack).toBe(true);
    expect(a.behaviorPack).toMatchObject({
      path: "Content/behavior_packs/Top/BP/",
      manifest: "Top/BP/manifest.json",
      packIcon: art("Content/behavior_packs/Top/BP/pack_icon.png"),
    });
    expect(a.resourcePack).toMatchObject({ path: "Content/resource_packs/Top/RP/", manifest: "Top/RP/manifest.json" });
  });
});

describe("a single pack", () => {
  it("a flat texture pack takes the archive's file name as its folder (a real archive)", async () => {
    const { paths, manifests } = await archiveFixture("ParticlesExamples1.19.mcpack");
    const { packAnalysis: a, initialAnalyzeResult: i } = await analyze(paths, manifests, {
      path: "/home/me/ParticlesExamples1.19.mcpack",
      target: "TEXTURE",
    });
    expect(i).toMatchObject({ isFlatAddonRp: true, isTexturePack: true, mcAddonRPManifestPath: "manifest.json" });
    expect(kindsOf(a)).toEqual(["isTexturePack", "isResourcePack", "hasResourcePack"]);
    expect(a.resourcePack).toMatchObject({
      path: "Content/resource_packs/ParticlesExamples1.19.mcpack/",
      manifest: "manifest.json",
      folderName: "ParticlesExamples1.19.mcpack/",
    });
    expect(a.pathToReplace).toBe("Content/resource_packs/ParticlesExamples1.19.mcpack/");
    expect(a.defaultPackName).toBe("ParticlesExamples1.19");
  });

  it("a flat texture pack's icon and texts, and its flags by target", async () => {
    const paths = ["manifest.json", "pack_icon.png", "texts/en_US.lang", "texts/languages.json"];
    const run = (target: "TEXTURE" | "ADDON") =>
      analyze(paths, { "manifest.json": MANIFESTS.resource }, { path: "/home/me/Shiny.zip", target });
    const { packAnalysis: a, importFlags } = await run("TEXTURE");
    expect(a.arts.textureIcon).toEqual(art("Content/resource_packs/Shiny.zip/pack_icon.png"));
    expect(a.resourcePack.packIcon).toBeNull();
    expect(a.resourcePack.langJson).toBe("Content/resource_packs/Shiny.zip/texts/languages.json");
    expect(a.resourcePack.textFiles).toEqual(["texts/en_US.lang"]);
    expect(flagsOn(importFlags)).toEqual(["texturePack"]);
    expect(flagsOn((await run("ADDON")).importFlags)).toEqual(["texturePack", "worldResourcePack"]);
  });

  it("a flat behavior pack is an add-on with one pack", async () => {
    const paths = ["manifest.json", "pack_icon.png", "texts/en_US.lang"];
    const { packAnalysis: a, importFlags } = await analyze(
      paths,
      { "manifest.json": MANIFESTS.behavior },
      { path: "/home/me/Tools.mcpack" },
    );
    expect(kindsOf(a)).toEqual(["isAddonPack", "hasBehaviorPack"]);
    expect(a.behaviorPack).toEqual({
      path: "Content/behavior_packs/Tools.mcpack/",
      manifest: "manifest.json",
      folderName: "Tools.mcpack/",
      packIcon: art("Content/behavior_packs/Tools.mcpack/pack_icon.png"),
      langJson: "",
      textFiles: ["texts/en_US.lang"],
    });
    expect(flagsOn(importFlags)).toEqual(["addonPack", "worldBehaviorPack"]);
  });

  it("a source without a pack manifest claims no pack for its manifest, icon or texts (a real skin archive)", async () => {
    const { paths, manifests } = await archiveFixture("skins.mcpack");
    expect(paths).toContain("texts/en_US.lang");
    const { packAnalysis: a, importFlags } = await analyze(
      [...paths, "pack_icon.png", "texts/languages.json"],
      manifests,
      { path: "/home/me/skins.mcpack" },
    );
    expect(kindsOf(a)).toEqual([]);
    expect(a.behaviorPack).toEqual(expect.objectContaining({ path: "", manifest: "", textFiles: [], packIcon: null, langJson: "" }));
    expect(a.resourcePack).toEqual(expect.objectContaining({ path: "", manifest: "", textFiles: [], packIcon: null, langJson: "" }));
    expect(flagsOn(importFlags)).toEqual([]);
  });
});

describe("a world export", () => {
  it.each([
    ["2000world.mcworld", ["isWorldPack", "isResourcePack"], ["texturePack", "worldPack"]],
    ["SampleParkourWorld.mcworld", ["isWorldPack"], ["worldPack"]],
  ])("%s (a real archive)", async (name, kinds, flags) => {
    const { paths, manifests } = await archiveFixture(name);
    const { packAnalysis: a, initialAnalyzeResult: i, importFlags } = await analyze(paths, manifests, {
      path: `/home/me/${name}`,
    });
    expect(i).toMatchObject({ hasWorldFiles: true, hasMcTemplateFormat: true, hasMcWorldFormat: false });
    expect(kindsOf(a)).toEqual(kinds);
    expect(a.worldPackFilePaths.world_icon).toEqual(art("Content/world_template/world_icon.jpeg"));
    expect(a.pathToReplace).toBe("Content/world_template/");
    expect(flagsOn(importFlags)).toEqual(flags);
  });

  it("a world template folder with both packs (a real folder)", async () => {
    const { paths, manifests } = folderFixture("world-template-folder/aop_mobwt");
    const { packAnalysis: a, importFlags } = await analyze(paths, manifests, {
      path: "/home/me/aop_mobwt",
      isFolder: true,
    });
    expect(kindsOf(a)).toEqual(["isWorldPack", "isResourcePack", "hasBehaviorPack", "hasResourcePack"]);
    expect(a.worldPackFilePaths).toMatchObject({
      manifest: "manifest.json",
      path: "",
      textFiles: ["texts/en_US.lang"],
      world_icon: art("Content/world_template/world_icon.jpeg"),
    });
    expect(a.behaviorPack).toEqual({
      path: "behavior_packs/aop_mobwbp/manifest.json",
      manifest: "behavior_packs/aop_mobwbp/manifest.json",
      folderName: "aop_mobwbp",
      packIcon: art("Content/world_template/behavior_packs/aop_mobwbp/pack_icon.png"),
      langJson: "behavior_packs/aop_mobwbp/texts/languages.json",
      textFiles: ["behavior_packs/aop_mobwbp/texts/en_US.lang"],
    });
    expect(a.resourcePack.packIcon).toEqual(art("Content/world_template/resource_packs/aop_mobwrp/pack_icon.png"));
    expect(a.pathToReplace).toBe("Content/world_template/");
    expect(flagsOn(importFlags)).toEqual(["texturePack", "worldBehaviorPack", "worldPack", "worldResourcePack"]);
  });

  it("with a random-seed manifest is a dynamic world only, each manifest read once", async () => {
    const paths = [
      "behavior_packs/BP/manifest.json",
      "level.dat",
      "levelname.txt",
      "manifest.json",
      "resource_packs/RP/manifest.json",
    ];
    const files = {
      "manifest.json": MANIFESTS.dynamicWorld,
      "behavior_packs/BP/manifest.json": MANIFESTS.behavior,
      "resource_packs/RP/manifest.json": MANIFESTS.resource,
    };
    const { packAnalysis: a, importFlags, source } = await analyze(paths, files, { path: "/home/me/Dyn.mctemplate" });
    expect(a.isDynamicWorldPack).toBe(true);
    expect(a.isWorldPack).toBe(false);
    expect(importFlags).toMatchObject({ dynamicWorldPack: true, worldPack: false });
    expect([...source.reads].sort()).toEqual(Object.keys(files).sort());
  });
});

describe("manifests that cannot be used", () => {
  const CHECK_LINES = [
    "[checking] [checkForBehaviorPack] → Error checking behavior pack: ",
    "[checking] [checkForResourcePack] → Error checking resource pack: ",
    "[checking] [checkForDynamicWorld] → Error checking dynamic world: ",
  ];

  it.each([
    ["unparsable", { "manifest.json": "{ not json" }, false],
    ["not an object", { "manifest.json": "[]" }, false],
    ["missing from an archive", {}, false],
    ["missing from a folder", {}, true],
  ])("%s: no kind, each check logged, read once", async (_case, files, isFolder) => {
    const { packAnalysis: a, source } = await analyze(["levelname.txt", "manifest.json"], files, { isFolder });
    expect(errorLines()).toEqual(CHECK_LINES);
    expect(vi.mocked(error).mock.calls[0][1]).toBeInstanceOf(Error);
    expect(kindsOf(a)).toEqual(["isWorldPack"]);
    expect(a.isDynamicWorldPack).toBe(false);
    expect(source.reads).toEqual(["manifest.json"]);
  });
});

describe("reading the manifests", () => {
  const PATHS = [
    "W/manifest.json",
    "W/levelname.txt",
    "W/behavior_packs/B/manifest.json",
    "W/resource_packs/R/manifest.json",
    "W/resource_packs/R/textures/manifest.json.png",
    "W/resource_packs/Broken/manifest.json",
  ];
  const FILES = {
    "W/manifest.json": MANIFESTS.world,
    "W/behavior_packs/B/manifest.json": MANIFESTS.behavior,
    "W/resource_packs/R/manifest.json": MANIFESTS.resource,
    "W/resource_packs/Broken/manifest.json": "{ not json",
  };
  const MANIFEST_PATHS = PATHS.filter((path) => path.endsWith("manifest.json"));

  it.each([false, true])("every manifest comes in one batch read, each once (folder: %s)", async (isFolder) => {
    const { packAnalysis, source } = await analyze(PATHS, FILES, { isFolder, path: isFolder ? "/home/me/W" : "/home/me/W.zip" });
    expect(source.batches).toEqual([MANIFEST_PATHS]);
    expect(source.reads).toEqual(MANIFEST_PATHS);
    expect(packAnalysis.isWorldPack).toBe(true);
    expect(packAnalysis.hasBehaviorPack && packAnalysis.hasResourcePack).toBe(true);
  });

  it("a batch that fails as a whole gives way to reads of one manifest each, with the same result", async () => {
    const batched = await analyze(PATHS, FILES);
    vi.mocked(error).mockClear();
    const alone = await analyze(PATHS, FILES, { batchFailure: "the host is gone" });
    expect(alone.source.reads).toEqual(MANIFEST_PATHS);
    expect(alone.packAnalysis).toEqual(batched.packAnalysis);
    expect(alone.initialAnalyzeResult).toEqual(batched.initialAnalyzeResult);
  });
});

describe("names that are not analysed", () => {
  it("litter alone is no pack", async () => {
    const paths = ["__MACOSX/", "__MACOSX/Pack/._manifest.json", ".DS_Store", "Pack/.DS_Store", "Pack/._levelname.txt"];
    const { packAnalysis: a, initialAnalyzeResult: i, importFlags, source } = await analyze(paths, {
      "__MACOSX/Pack/._manifest.json": MANIFESTS.behavior,
    });
    expect(kindsOf(a)).toEqual([]);
    expect(i.hasWorldFiles).toBe(false);
    expect(flagsOn(importFlags)).toEqual([]);
    expect(source.reads).toEqual([]);
  });

  it("hostile names are neither read nor recorded", async () => {
    const hostile = ["../up/manifest.json", "/abs/manifest.json", "C:/win/manifest.json", "Pack\\BP\\manifest.json", "../levelname.txt"];
    const files = Object.fromEntries(hostile.map((name) => [name, MANIFESTS.behavior]));
    const { packAnalysis: a, initialAnalyzeResult: i, source } = await analyze(
      [...hostile, "Good/manifest.json"],
      { ...files, "Good/manifest.json": MANIFESTS.behavior },
    );
    expect(source.reads).toEqual(["Good/manifest.json"]);
    expect(i).toMatchObject({ hasWorldFiles: false, mcAddonBPManifestPath: "Good/manifest.json", mcAddonBPFolderName: "Good" });
    expect(a.behaviorPack.manifest).toBe("Good/manifest.json");
  });
});
