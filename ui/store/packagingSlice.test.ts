import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { PackType, ProjectAuthorsSelectedType } from "../model/enums";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  emptyArts,
  emptyPackAnalysis,
  fromTemplate,
} from "../model/templates";
import type { AddonContainer, ArtEntry, PackRecord, Project, SkinPackRecord, WorldContainer } from "../model/types";
import { bareProject } from "../model/projectTestKit";
import { moveArtFiles, saveArtFiles } from "../packaging/arts";
import { NO_CHANGES } from "../packaging/projectPatch";
import { checkArtFiles } from "../packaging/validation";
import { ARCHIVE_PROGRESS_EVENT } from "../shell/commands";
import { useAppStore } from "./appStore";
import { PACKAGE_OPERATION, spanOf, type HostProgress, type PackagingProgress } from "./packagingProgress";
import { DATA, freshStore } from "./storeTestKit";
import { excludedFoldersFor } from "../packaging/sequences";
import { fallbackPackName, packNameOf } from "../packaging/packName";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), info: vi.fn() } }));
vi.mock("../services/logger");
vi.mock("../packaging/validation", async (original) => ({
  ...(await original<typeof import("../packaging/validation")>()),
  checkArtFiles: vi.fn(() => ({ success: true })),
  runValidationPlan: vi.fn(() => ({ success: true })),
}));
// The art step has its own tests; here it succeeds unless a test says otherwise.
vi.mock("../packaging/arts", async (original) => {
  const { NO_CHANGES } = await import("../packaging/projectPatch");
  const done = async () => ({ result: { success: true }, patch: NO_CHANGES });
  return { ...(await original<typeof import("../packaging/arts")>()), saveArtFiles: vi.fn(done), moveArtFiles: vi.fn(done) };
});
vi.mock("../packaging/writers/skinTexture", () => ({
  prepareSkinMasks: async () => undefined,
  cleanSkinTexture: async () => new Uint8Array([1]),
}));

const UUID = "11111111-2222-4333-8444-555555555555";
const OUT = `${DATA}/Projects/${UUID}/out`;
const ARCHIVE = "/home/tester/Downloads/Sky.zip";

let harness: ReturnType<typeof freshStore>;
const zips: Array<Record<string, unknown>> = [];

const icon = (name: string): ArtEntry => ({ url_blob_path: "", path: `/a/${name}`, virtual_path: "v", file: new File([name], name) });

function project(over: Partial<Project>): Project {
  const arts = { ...emptyArts(), worldIcon: icon("w.jpeg"), resourcePackIcon: icon("r.png"), behaviorPackIcon: icon("b.png") };
  return bareProject(PackType.WORLD, { uuid: UUID, arts, packAnalysis: emptyPackAnalysis(), ...over });
}

function world(name = "Sky"): WorldContainer {
  const container = fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
  container.world!.texts[0].packName = name;
  return container;
}

beforeEach(() => {
  harness = freshStore();
  zips.length = 0;
  harness.backend.onCommand("plugin:dialog|save", () => ARCHIVE);
  harness.backend.onCommand("package_pack", (args) => {
    zips.push(args);
    return true;
  });
  harness.backend.onCommand("bring_to_front", () => null);
  harness.backend.onCommand("decompress_zip_file", () => true);
  vi.mocked(saveArtFiles).mockClear();
  vi.mocked(moveArtFiles).mockClear();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
  vi.mocked(toast.info).mockClear();
});
afterEach(() => harness.uninstall());

const state = () => useAppStore.getState();
const errorToastIds = () => vi.mocked(toast.error).mock.calls.map(([, options]) => (options as { id?: string } | undefined)?.id);

describe("packageProject", () => {
  it("packages a world into the chosen archive and reports success", async () => {
    state().setProject(project({ worldPack: world() }));
    await state().packageProject();
    expect(zips).toEqual([{ path: `${OUT}/`, finalFilePath: ARCHIVE }]);
    expect(state()).toMatchObject({ packaging: true, passedForPackaging: true, packagingError: false, outputZipFile: ARCHIVE });
    expect(toast.success).toHaveBeenCalledWith("pack.packagedSuccessfully", { id: "packaged-successfully", closeButton: true });
    expect(harness.backend.readText(`${OUT}/Content/world_template/levelname.txt`)).toBe("Sky");
  });

  it("stops on a failed art check without touching the output root", async () => {
    vi.mocked(checkArtFiles).mockReturnValueOnce({ success: false, message: "pack.errors.keyArtFileNotFound" });
    harness.backend.mkdirs(`${OUT}/Marketing Art`);
    state().setProject(project({ worldPack: world() }));
    await state().packageProject();
    expect(errorToastIds()).toEqual(["world-pack-error"]);
    expect(state().packagingError).toBe(true);
    expect(harness.backend.has(`${OUT}/Marketing Art`)).toBe(true);
    expect(zips).toEqual([]);
  });

  it("after a cancelled dialog the art folders are gone and no archive is made", async () => {
    harness.backend.onCommand("plugin:dialog|save", () => null);
    harness.backend.mkdirs(`${OUT}/Marketing Art`);
    state().setProject(project({ worldPack: world() }));
    await state().packageProject();
    expect(toast.error).toHaveBeenCalledWith("pack.errors.noOutputFolder");
    expect(harness.backend.has(`${OUT}/Marketing Art`)).toBe(false);
    expect(state().packaging).toBe(false);
    expect(zips).toEqual([]);
  });

  it("stops a texture + skin run at the skin writer", async () => {
    const skinPack = fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);
    state().setProject(project({ packType: PackType.TEXTURE_SKIN, skinPack, texturePack: fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK) }));
    harness.backend.fault = (cmd, args) =>
      cmd === "plugin:fs|write_text_file" && String(args.path).endsWith("skins.json") ? "disk full" : undefined;
    await state().packageProject();
    expect(errorToastIds()).toEqual(["skin-pack-error"]);
    expect(harness.backend.has(`${OUT}/Content/resource_packs`)).toBe(false);
    expect(state().packagingError).toBe(true);
    expect(zips).toEqual([]);
  });

  it("a dynamic world + skin run reports a failed skin writer, then stops at the individual check", async () => {
    state().setProject(
      project({ packType: PackType.DYNAMIC_WORLD_SKIN, dynamicWorldPack: world(), skinPack: fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK) }),
    );
    harness.backend.fault = (cmd, args) =>
      cmd === "plugin:fs|write_text_file" && String(args.path).endsWith("skins.json") ? "disk full" : undefined;
    await state().packageProject();
    expect(errorToastIds()).toEqual(["skin-pack-error", "individual-pack-error"]);
    expect(zips).toEqual([]);
  });

  it("a forced run that lost a file writes the archive but shows no success", async () => {
    const container = world();
    container.world!.file = new File(["zip"], "pack.zip");
    harness.backend.onCommand("decompress_zip_file", () => false);
    state().setProject(project({ worldPack: container }));
    await state().packageProject(true);
    expect(zips).toHaveLength(1);
    expect(state().packagingError).toBe(true);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it.each([
    ["an unforced run stops before the archive", false, 0, ["rename-arts-error"]],
    ["a forced run writes the archive, flagged", true, 1, []],
  ])("an art that could not be moved is never reported as a success: %s", async (_case, force, archives, toasts) => {
    vi.mocked(moveArtFiles).mockResolvedValueOnce({ result: { success: false, message: "pack.errors.saveArtsError" }, patch: NO_CHANGES });
    state().setProject(project({ worldPack: world() }));
    await state().packageProject(force);
    expect(zips).toHaveLength(archives);
    expect(state().packagingError).toBe(true);
    expect(toast.success).not.toHaveBeenCalled();
    expect(errorToastIds()).toEqual(toasts);
  });

  it("a second forced run of an unnamed texture pack writes the same folder and leaves the name blank", async () => {
    state().setProject(project({ packType: PackType.TEXTURE_PACK, texturePack: fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK) }));
    await state().packageProject(true);
    await state().packageProject(true);
    const packs = `${OUT}/Content/resource_packs`;
    const packFolders = harness.backend.list(packs).filter((path) => !path.slice(packs.length + 1).includes("/"));
    expect(packFolders).toEqual([`${packs}/unfinishedTexturePack`]);
    expect(harness.backend.readText(`${OUT}/Content/resource_packs/unfinishedTexturePack/texts/en_US.lang`)).toBe(
      "pack.name=pack.name\npack.description=pack.description",
    );
    expect(state().project!.texturePack!.texts[0]).toMatchObject({ packName: "", packDescription: "" });
    expect(zips).toHaveLength(2);
  });

  it("a texture pack renamed between runs moves its folder instead of leaving a second pack", async () => {
    const pack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    pack.texts[0].packName = "Bright Blocks";
    state().setProject(project({ packType: PackType.TEXTURE_PACK, texturePack: pack }));
    await state().packageProject(true);
    const packs = `${OUT}/Content/resource_packs`;
    // Content the import left beside the written files travels with the folder.
    harness.backend.writeText(`${packs}/BrightBlocks/dirt.png`, "dirt");
    const renamed = state().project!.texturePack!;
    state().setProject({
      ...state().project!,
      texturePack: { ...renamed, texts: [{ ...renamed.texts[0], packName: "Dark Blocks" }] },
    });
    await state().packageProject(true);
    const packFolders = harness.backend.list(packs).filter((path) => !path.slice(packs.length + 1).includes("/"));
    expect(packFolders).toEqual([`${packs}/DarkBlocks`]);
    expect(harness.backend.readText(`${packs}/DarkBlocks/dirt.png`)).toBe("dirt");
    expect(state().project!.texturePack!.writtenFolderName).toBe("DarkBlocks");
  });

  it("clearing the output folders keeps a change made to the project meanwhile", async () => {
    state().setProject(project({ worldPack: world() }));
    // The save dialog opens after the output folders are cleared; the user renames the world meanwhile.
    harness.backend.onCommand("plugin:dialog|save", () => {
      state().setProject({ ...state().project!, worldPack: world("Renamed") });
      return null;
    });
    await state().packageProject();
    expect(state().project!.worldPack!.world!.texts[0].packName).toBe("Renamed");
    expect(state().project!.arts.worldIcon!.virtual_path).toBe("");
  });

  it("refuses a second run while one is in progress", async () => {
    state().setProject(project({ worldPack: world() }));
    const first = state().packageProject();
    await state().packageProject();
    await first;
    expect(toast.info).toHaveBeenCalledWith("pack.packagingInProgress", { id: "packaging-in-progress" });
    expect(zips).toHaveLength(1);
  });

  it("an add-on whose manifest has no minimum engine version is refused until the form action sets one", async () => {
    const addonPack = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    for (const pack of [addonPack.behaviorPack!, addonPack.resourcePack!]) {
      Object.assign(pack.manifest.header, { version: [1, 0, 0], min_engine_version: [1, 21, 0] });
      pack.manifest.modules[0].version = [1, 0, 0];
    }
    // As an imported manifest may come: without the member at all.
    delete addonPack.resourcePack!.manifest.header.min_engine_version;
    state().setProject(project({ packType: PackType.ADD_ON, addonPack }));
    await state().packageProject();
    expect(vi.mocked(toast.error).mock.calls[0]?.[0]).toBe("pack.errors.mapPackNeedsMinEngineVersion");
    expect(zips).toEqual([]);

    state().updateManifestVersion("ADDON_RESOURCE_PACK", "min_engine_version", [1, 21, 50]);
    expect(state().project!.addonPack!.resourcePack!.manifest.header.min_engine_version).toEqual([1, 21, 50]);
    await state().packageProject();
    expect(zips).toHaveLength(1);
    expect(state().packagingError).toBe(false);
  });

  it("refuses an unset add-on version with the form's message", async () => {
    state().setProject(project({ packType: PackType.ADD_ON, addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    await state().packageProject();
    expect(vi.mocked(toast.error).mock.calls[0]).toEqual(["pack.errors.mapPackNeedsVersion", { id: "addOn-pack-error", closeButton: true }]);
    expect(zips).toEqual([]);
  });
});

describe("pack name and archive", () => {
  it.each([
    ["Sky Isles", PackType.WORLD, "SkyIsles"],
    ["...", PackType.WORLD, "unfinishedWorldPack"],
    ["", PackType.WORLD_SKIN, "unfinishedWorld_skinPack"],
  ])("%j as %s is named %s", (name, packType, expected) => {
    expect(packNameOf(project({ packType, worldPack: world(name) }))).toBe(expected);
  });

  it("excludes db folders for dynamic worlds only", () => {
    expect(excludedFoldersFor(PackType.DYNAMIC_WORLD_SKIN)).toEqual(["db"]);
    expect(excludedFoldersFor(PackType.MASHUP)).toBeUndefined();
    expect(fallbackPackName(PackType.TEXTURE_PACK)).toBe("unfinishedTexturePack");
  });
});

describe("fixProjectMetadata", () => {
  it("merges authors where metadata exists and marks add-ons", async () => {
    const container = world();
    container.world!.manifest.metadata = { authors: ["Ann"], url: "old" };
    const addonPack = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    const texturePack = fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
    delete texturePack.manifest.metadata;
    state().setProject(project({ worldPack: container, addonPack, texturePack }));
    useAppStore.setState({
      projectMetadataAuthors: ["ann", "Bo"],
      projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType.MERGE,
      projectMetadataUrl: undefined,
    });
    // Packaging writes the settings into the manifests before the writers run.
    await state().packageProject();
    const written = state().project!;
    expect(written.worldPack!.world!.manifest.metadata).toEqual({ authors: ["Ann", "Bo"] });
    expect(written.addonPack!.behaviorPack!.manifest.metadata).toEqual({ product_type: "addon", authors: ["ann", "Bo"] });
    expect(written.texturePack!.manifest.metadata).toEqual({ authors: ["ann", "Bo"] });
  });
});

describe("packageProject's progress", () => {
  it("moves through the run's steps with the host's archive reports, and ends with the run", async () => {
    const report = (done: number, total: number, target = ARCHIVE): HostProgress => ({ operation: PACKAGE_OPERATION, target, done, total });
    state().setProject(project({ worldPack: world() }));
    harness.backend.onCommand("package_pack", () => {
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(30, 120, "/other.zip"));
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(60, 120));
      harness.backend.dispatch(ARCHIVE_PROGRESS_EVENT, report(120, 120));
      return true;
    });
    const seen: PackagingProgress[] = [];
    const stop = useAppStore.subscribe((state, before) => {
      if (state.packagingProgress && state.packagingProgress !== before.packagingProgress) seen.push(state.packagingProgress);
    });
    await state().packageProject();
    stop();

    expect(state().outputZipFile).toBe(ARCHIVE);
    expect(state().packagingProgress).toBeNull();
    expect([...new Set(seen.map(({ step }) => step.stage))]).toEqual(["checks", "content", "arts", "archive"]);
    expect(seen.find(({ step }) => step.stage === "content")?.step).toEqual({ stage: "content", index: 0, count: 1, kind: "World" });
    const fractions = seen.map(({ fraction }) => fraction);
    expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
    const zipping = seen.filter(({ step }) => step.stage === "archive");
    const [start] = spanOf({ stage: "archive", archivePath: ARCHIVE });
    expect(zipping.map(({ fraction, bytes }) => [fraction, bytes?.done ?? null])).toEqual([
      [start, null],
      [start + (1 - start) / 2, 60],
      [1, 120],
    ]);
  });
});
