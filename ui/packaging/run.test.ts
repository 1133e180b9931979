import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { PackType } from "../model/enums";
import { bareProject } from "../model/projectTestKit";
import { DEFAULT_SKIN_PACK, DEFAULT_WORLD_PACK, emptyArts, emptyPackAnalysis, fromTemplate } from "../model/templates";
import type { ArtEntry, Project, SkinEntry, SkinPackRecord, WorldContainer } from "../model/types";
import { installMemoryShell, MemoryBackend } from "../shell/testing/memoryBackend";
import { frozen, testPackagingIO } from "./packagingTestKit";
import { applyProjectPatch, mergeEdit } from "./projectPatch";
import { runPackaging, type PackagingSnapshot } from "./run";

const DATA = "/data";
const UUID = "11111111-2222-4333-8444-555555555555";
const OUT = `${DATA}/Projects/${UUID}/out`;
const ARCHIVE = "/home/tester/Downloads/Chosen.zip";
const UUID_TEXT = /^[0-9a-f-]{36}$/;

let backend: MemoryBackend;
let uninstall: () => void;
let zips: Array<Record<string, unknown>>;

beforeEach(() => {
  backend = new MemoryBackend({ dataDir: DATA });
  zips = [];
  backend.onCommand("plugin:dialog|save", () => ARCHIVE);
  backend.onCommand("package_pack", (args) => {
    zips.push(args);
    return true;
  });
  backend.onCommand("decompress_zip_file", (args) => {
    backend.writeText(`${String(args.fileTargetPath)}level.dat`, "level");
    return true;
  });
  ({ uninstall } = installMemoryShell(backend));
});
afterEach(() => uninstall());

const art = (name: string, extra: Partial<ArtEntry> = {}): ArtEntry => ({
  url_blob_path: `blob:${name}`,
  path: "",
  virtual_path: "",
  file: new File([name], name),
  ...extra,
});

const snapshot = (project: Project, force = false): PackagingSnapshot => ({
  project: frozen(project),
  authors: { authors: ["Studio"], mode: "OVERRIDE", url: undefined },
  force,
});

/** Everything below the output root, relative to it. */
const outputFiles = () => backend.list(OUT).map((path) => path.slice(OUT.length + 1));
const readJson = (path: string) => JSON.parse(backend.readText(path) ?? "null");
const errorLines = (log: Array<{ level: string; message: string }>) =>
  log.filter((entry) => entry.level === "ERROR").map((entry) => entry.message);

function skinProject(): Project {
  const skinPack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
  skinPack.texts[0].packName = "Heroes";
  skinPack.skinList = ["Steve", "Alex", "Sunny", "Rain", "Moss", "Ash"].map(
    (name, i): SkinEntry => ({
      name,
      file_name: `${name}.png`,
      file_path: "",
      url_blob_path: `blob:${name}`,
      price: "paid",
      model: i % 2 ? "slim" : "default",
    }),
  );
  // Written by an earlier run under the skin's old name.
  skinPack.skinList[0].file_path = `${OUT}/Content/skin_pack/custom_Stevie.png`;
  return bareProject(PackType.SKIN, {
    uuid: UUID,
    skinPack,
    arts: {
      ...emptyArts(art("partner.jpg")),
      // Shown from where an earlier run put it.
      keyArt: art("key.jpg", { path: `${OUT}/Marketing Art/Old_MarketingKeyArt.jpg`, virtual_path: "asset://key.jpg" }),
    },
  });
}

function worldProject(): Project {
  const worldPack = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
  Object.assign(worldPack.world!.texts[0], { packName: "Sky Isles", packDescription: "Floating" });
  worldPack.world!.file = new File(["zip"], "pack.zip");
  const shots = (prefix: string, favorite?: boolean) =>
    [0, 1, 2, 3, 4].map((i) => art(`${prefix}${i}.jpg`, favorite === undefined ? {} : { favorite }));
  return bareProject(PackType.WORLD, {
    uuid: UUID,
    worldPack,
    packAnalysis: emptyPackAnalysis(),
    arts: {
      ...emptyArts(art("partner.jpg")),
      keyArt: art("key.jpg"),
      panorama: art("panorama.jpg"),
      worldIcon: art("world_icon.jpeg"),
      marketingArts: shots("m", true),
      storeArts: shots("s"),
    },
  });
}

describe("a packaging run in memory", () => {
  it("packages a complete skin pack: content, arts and archive, with what changed as one patch", async () => {
    backend.mkdirs(`${OUT}/Content/skin_pack`);
    backend.mkdirs(`${OUT}/Marketing Art`);
    backend.writeText(`${OUT}/Content/skin_pack/custom_Stevie.png`, "old");
    backend.writeText(`${OUT}/Marketing Art/Old_PartnerArt.jpg`, "old");
    const project = skinProject();
    const io = testPackagingIO();
    const { result, projectPatch, log } = await runPackaging(snapshot(project), io);

    expect(result).toEqual({ failed: false, archive: ARCHIVE, zipFailed: false, toasts: [] });
    expect(zips).toEqual([{ path: `${OUT}/`, finalFilePath: ARCHIVE }]);
    const skinFolder = "Content/skin_pack";
    const textures = ["custom_Steve", "customSlim_Alex", "custom_Sunny", "customSlim_Rain", "custom_Moss", "customSlim_Ash"];
    expect(outputFiles().sort()).toEqual(
      [
        "Content",
        skinFolder,
        ...textures.map((name) => `${skinFolder}/${name}.png`),
        `${skinFolder}/manifest.json`,
        `${skinFolder}/skins.json`,
        `${skinFolder}/texts`,
        `${skinFolder}/texts/en_US.lang`,
        `${skinFolder}/texts/languages.json`,
        "Marketing Art",
        "Marketing Art/Heroes_MarketingKeyArt.jpg",
        "Marketing Art/Heroes_PartnerArt.jpg",
        "Store Art",
        "Store Art/Heroes_Thumbnail_0.jpg",
      ].sort(),
    );
    expect(backend.readText(`${OUT}/${skinFolder}/customSlim_Alex.png`)).toBe("png:Alex");
    expect(backend.readText(`${OUT}/Marketing Art/Heroes_MarketingKeyArt.jpg`)).toBe("key.jpg");

    // The snapshot is frozen: everything the run changed is in the patch.
    const record = applyProjectPatch(project, projectPatch);
    const manifest = readJson(`${OUT}/${skinFolder}/manifest.json`);
    expect(manifest.header.uuid).toMatch(UUID_TEXT);
    expect([record.skinPack!.manifest.header.uuid, record.skinPack!.manifest.modules[0].uuid]).toEqual([
      manifest.header.uuid,
      manifest.modules[0].uuid,
    ]);
    expect(record.skinPack!.skinList.map((skin) => skin.file_path)).toEqual(
      textures.map((name) => `${OUT}/${skinFolder}/${name}.png`),
    );
    expect(record.arts.keyArt).toMatchObject({ path: `${OUT}/Marketing Art/Heroes_MarketingKeyArt.jpg`, virtual_path: "" });
    expect(record.arts.thumbnail).toMatchObject({ path: `${OUT}/Store Art/Heroes_Thumbnail_0.jpg` });

    expect(io.milestones).toEqual(["build log", `archive ${ARCHIVE}`, "content"]);
    expect(io.told).toEqual(log);
    expect(errorLines(log)).toEqual([]);
    expect(log.at(-1)?.message).toBe('[INFO] [packaging] [packagePack] → Finished Packaging skin with Response: {"success":true}');
  });

  it("packages a complete world with its art, the configured authors in its manifest", async () => {
    const project = worldProject();
    const { result, projectPatch } = await runPackaging(snapshot(project), testPackagingIO());

    expect(result).toEqual({ failed: false, archive: ARCHIVE, zipFailed: false, toasts: [] });
    expect(zips).toEqual([{ path: `${OUT}/`, finalFilePath: ARCHIVE }]);
    const template = "Content/world_template";
    const shots = (folder: string, name: string) => [0, 1, 2, 3, 4].map((i) => `${folder}/SkyIsles_${name}_${i}.jpg`);
    expect(outputFiles().filter((path) => backend.readBytes(`${OUT}/${path}`)).sort()).toEqual(
      [
        `${template}/level.dat`,
        `${template}/levelname.txt`,
        `${template}/manifest.json`,
        `${template}/texts/en_US.lang`,
        `${template}/texts/languages.json`,
        `${template}/world_icon.jpeg`,
        "Marketing Art/SkyIsles_MarketingKeyArt.jpg",
        "Marketing Art/SkyIsles_PartnerArt.jpg",
        ...shots("Marketing Art", "MarketingScreenshot"),
        "Store Art/SkyIsles_Thumbnail_0.jpg",
        "Store Art/SkyIsles_panorama.jpg",
        ...shots("Store Art", "screenshot"),
      ].sort(),
    );
    const manifest = readJson(`${OUT}/${template}/manifest.json`);
    expect(manifest.metadata).toEqual({ authors: ["Studio"] });
    expect(manifest.modules[0].uuid).toMatch(UUID_TEXT);

    const record = applyProjectPatch(project, projectPatch);
    expect(record.worldPack!.world!.manifest).toEqual(manifest);
    expect(record.arts.panorama!.path).toBe(`${OUT}/Store Art/SkyIsles_panorama.jpg`);
    expect(record.arts.storeArts.map((entry) => entry.path)).toEqual(shots(`${OUT}/Store Art`, "screenshot"));
    // The texts were written with what the run filled in, but the record keeps the user's.
    expect(record.worldPack!.world!.texts).toBe(project.worldPack!.world!.texts);
  });

  it("an edit made during the run survives the patch, which still reaches the skins and members it wrote", async () => {
    const project = skinProject();
    let current = project;
    // The user works on while the save dialog is open.
    backend.onCommand("plugin:dialog|save", () => {
      const skinPack = current.skinPack!;
      const [steve, ...others] = skinPack.skinList;
      current = {
        ...current,
        skinPack: {
          ...skinPack,
          texts: [{ ...skinPack.texts[0], packName: "Heroes Renamed" }],
          manifest: { ...skinPack.manifest, header: { ...skinPack.manifest.header, version: [2, 0, 0] } },
          skinList: [{ ...steve, name: "Stephen" }, ...others, { ...steve, name: "Newcomer", url_blob_path: "blob:new", file_path: "" }],
        },
      };
      return ARCHIVE;
    });
    const { projectPatch } = await runPackaging(snapshot(project), testPackagingIO());
    const record = applyProjectPatch(current, projectPatch);

    const skinPack = record.skinPack!;
    expect(skinPack.texts[0].packName).toBe("Heroes Renamed");
    expect(skinPack.manifest.header.version).toEqual([2, 0, 0]);
    expect(skinPack.manifest.header.uuid).toBe(readJson(`${OUT}/Content/skin_pack/manifest.json`).header.uuid);
    expect(skinPack.skinList.map((skin) => [skin.name, skin.file_path.slice(OUT.length + 1)])).toEqual([
      // Renamed after its texture was written under the old name: the record names that file.
      ["Stephen", "Content/skin_pack/custom_Steve.png"],
      ["Alex", "Content/skin_pack/customSlim_Alex.png"],
      ["Sunny", "Content/skin_pack/custom_Sunny.png"],
      ["Rain", "Content/skin_pack/customSlim_Rain.png"],
      ["Moss", "Content/skin_pack/custom_Moss.png"],
      ["Ash", "Content/skin_pack/customSlim_Ash.png"],
      // Added meanwhile: nothing of it was written.
      ["Newcomer", ""],
    ]);
    expect(record.arts.keyArt!.path).toBe(`${OUT}/Marketing Art/Heroes_MarketingKeyArt.jpg`);
  });

  it.each([
    {
      step: "a world archive that cannot be extracted",
      fault: () => backend.onCommand("decompress_zip_file", () => false),
      result: {
        failed: true,
        archive: null,
        zipFailed: false,
        toasts: [
          { kind: "error", text: "pack.errors.packaging.failedToSaveWorldFile", options: { id: "world-pack-error", closeButton: true } },
        ],
      },
      errors: [
        "[decompressFile] [packageWorldPack] → Failed to decompress the Map Pack File",
        "[packaging] [packageProject] → pack.errors.packaging.failedToSaveWorldFile",
      ],
      arts: false,
    },
    {
      step: "a zip the host could not write",
      fault: () => backend.onCommand("package_pack", () => false),
      result: { failed: true, archive: null, zipFailed: true, toasts: [] },
      errors: [
        "[zippingProject] [finishPackaging] → Error while zipping the project",
        "[zippingProject] [finishPackaging] → Found Unknown Error while zipping the project: ",
      ],
      arts: true,
    },
  ])("$step: the result says so, the log tells where, and the identifiers made are kept", async (row) => {
    row.fault();
    const project = worldProject();
    const { result, projectPatch, log } = await runPackaging(snapshot(project), testPackagingIO());
    expect(result).toEqual(row.result);
    expect(errorLines(log)).toEqual(row.errors);
    expect(backend.has(`${OUT}/Marketing Art/SkyIsles_PartnerArt.jpg`)).toBe(row.arts);
    const record = applyProjectPatch(project, projectPatch);
    expect(record.worldPack!.world!.manifest.header.uuid).toBe(readJson(`${OUT}/Content/world_template/manifest.json`).header.uuid);
  });
});

describe("merging the run's change of a member with the project as it is now", () => {
  it.each([
    ["the run left it: the current value stays", { v: 2 }, { v: 1 }, { v: 1 }, { v: 2 }],
    ["nobody else touched it: the run's value", { v: 1, w: 0 }, { v: 1 }, { v: 3 }, { v: 3, w: 0 }],
    ["both changed it: the later edit stays", { v: 2 }, { v: 1 }, { v: 3 }, { v: 2 }],
    ["the run removed it", { v: 1, w: 0 }, { v: 1 }, {}, { w: 0 }],
    ["lists are one value", { v: [1, 2] }, { v: [1, 0] }, { v: [1, 1] }, { v: [1, 2] }],
    [
      "modules merge one by one",
      { m: [{ uuid: "", version: [2] }] },
      { m: [{ uuid: "", version: [1] }] },
      { m: [{ uuid: "u", version: [1] }] },
      { m: [{ uuid: "u", version: [2] }] },
    ],
  ])("%s", (_case, current, before, after, expected) => {
    expect(mergeEdit(current, before, after)).toEqual(expected);
  });
});
