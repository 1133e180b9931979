import { toast } from "sonner";
import { describe, expect, it, vi } from "vitest";
import { useAppStore } from "../appStore";
import { PackType } from "../../model/enums";
import { ImportStatus } from "../importState";
import { DATA, eachTestWithSessionStore } from "../storeTestKit";
import type { MemoryBackend } from "../../shell/testing/memoryBackend";
import { getUUIDs } from "../../services/uuids";

vi.mock("../../services/logger");
vi.mock("../../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn(), loading: vi.fn(), success: vi.fn(), dismiss: vi.fn(), info: vi.fn() } }));
vi.mock("../../services/uuids", async (original) => ({
  ...(await original<typeof import("../../services/uuids")>()),
  getUUIDs: vi.fn(async (count: number) => Array.from({ length: count }, (_, i) => `fresh-${i}`)),
}));

// The store's texts are not loaded here: messages read as their keys.
const host = eachTestWithSessionStore();
const state = () => useAppStore.getState();
const encode = (text: string) => new TextEncoder().encode(text);

const WORLD_MANIFEST = JSON.stringify({
  format_version: 2,
  header: { name: "pack.name", description: "pack.description", uuid: "w-1", version: [1, 0, 0] },
  modules: [{ type: "world_template", uuid: "w-2", version: [1, 0, 0] }],
});
const BP_MANIFEST = JSON.stringify({
  format_version: 2,
  header: { name: "pack.name", uuid: "b-1", version: [1, 0, 0] },
  modules: [{ type: "data", uuid: "b-2", version: [1, 0, 0] }],
});

/** A submission archive in a top folder: a world with a behavior pack. */
const ARCHIVE = "/home/tester/Downloads/Castle.zip";
const ENTRIES: Record<string, string> = {
  "Castle/": "",
  "Castle/Content/world_template/manifest.json": WORLD_MANIFEST,
  "Castle/Content/world_template/levelname.txt": "Castle",
  "Castle/Content/world_template/texts/en_US.lang": "pack.name=Castle\npack.description=A castle",
  "Castle/Content/world_template/behavior_packs/BP/manifest.json": BP_MANIFEST,
  "Castle/Marketing Art/Castle_MarketingKeyArt.jpg": "jpg",
};

interface HostCalls {
  /** The entry names read one at a time, in order. */
  entryReads: string[];
  packArchives: Array<Record<string, unknown>>;
  extractions: Array<Record<string, unknown>>;
  /** The commands that write, in the order they were asked. */
  order: string[];
}

/** The host's archive commands over ENTRIES; pack archives and extraction write marker files. */
function archiveHost(backend: MemoryBackend, options: { unreadable?: boolean; failPack?: string } = {}): HostCalls {
  const calls: HostCalls = { entryReads: [], packArchives: [], extractions: [], order: [] };
  backend.onCommand("plugin:dialog|open", () => ARCHIVE);
  backend.onCommand("list_archive_entries", () => {
    if (options.unreadable) throw "cannot read Castle.zip: not an archive";
    return Object.keys(ENTRIES);
  });
  backend.onCommand("read_archive_entry", (args) => {
    calls.entryReads.push(String(args.name));
    const text = ENTRIES[String(args.name)];
    if (text === undefined) throw `entry ${String(args.name)} not found`;
    return encode(text);
  });
  backend.onCommand("write_pack_archive", (args) => {
    calls.packArchives.push(args);
    calls.order.push("write_pack_archive");
    if (options.failPack && String(args.targetPath).endsWith(`${options.failPack}.zip`)) throw "disk full";
    // As the host does, the archive's missing folders are made with it.
    const target = String(args.targetPath);
    backend.mkdirs(target.slice(0, target.lastIndexOf("/")));
    backend.writeText(target, `archive of ${String(args.packPath)}`);
    return true;
  });
  backend.onCommand("decompress_zip_file", (args) => {
    calls.extractions.push(args);
    calls.order.push("decompress_zip_file");
    backend.mkdirs(`${String(args.fileTargetPath)}/Content/world_template`);
    backend.writeText(`${String(args.fileTargetPath)}/Content/world_template/levelname.txt`, "Castle");
    return true;
  });
  return calls;
}

const projectDir = (uuid: string) => `${DATA}/Projects/${uuid}`;

describe("importing an archive", () => {
  it("analyses it on the host, writes each pack's archive into the project and extracts the content", async () => {
    const calls = archiveHost(host());
    expect(await state().openFileOrFolder("NORMAL", false)).toBe(true);
    // The host is asked to stage the content as soon as the source is chosen, before it is listed.
    const asked = host().calls.map((call) => call.cmd);
    expect(asked.indexOf("stage_import_content")).toBeLessThan(asked.indexOf("list_archive_entries"));
    expect(host().callsOf("stage_import_content")).toEqual([
      expect.objectContaining({ args: { sourcePath: ARCHIVE, isFolder: false } }),
    ]);
    const { importState } = state();
    expect(importState.packAnalysis).toMatchObject({ isWorldPack: true, hasBehaviorPack: true, pathToReplace: "Castle/" });
    expect(importState.importFlags).toMatchObject({ worldPack: true, worldBehaviorPack: true, arts: true });
    expect(state().importedZipFile?.path).toBe(ARCHIVE);

    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toBeNull();
    const project = state().project!;
    expect(project.uuid).toBe("fresh-0");
    const packs = `${projectDir("fresh-0")}/packs`;
    expect(project.worldPack?.world).toMatchObject({ file: null, packArchivePath: `${packs}/world.zip` });
    expect(project.worldPack?.world?.manifest.header.uuid).toBe("w-1");
    expect(project.worldPack?.world?.texts[0]).toMatchObject({ packName: "Castle" });
    expect(project.worldPack?.behaviorPack).toMatchObject({ packArchivePath: `${packs}/behaviorPack.zip` });
    // Into a new project, each pack archive is written in its place.
    expect(calls.packArchives.map((call) => call.targetPath)).toEqual([`${packs}/world.zip`, `${packs}/behaviorPack.zip`]);
    expect(calls.packArchives).toEqual([
      expect.objectContaining({ filePath: ARCHIVE, packPath: "Castle/Content/world_template", excluded: ["resource_packs/", "behavior_packs/"] }),
      expect.objectContaining({ packPath: "Castle/Content/world_template/behavior_packs/BP", excluded: [] }),
    ]);
    expect(host().readText(`${packs}/world.zip`)).toBe("archive of Castle/Content/world_template");
    expect(host().list(packs).some((path) => path.includes("incoming"))).toBe(false);
    // The content lands in the project's own "out" folder, its top folder cut off.
    expect(calls.extractions).toEqual([
      expect.objectContaining({ filePath: ARCHIVE, fileTargetPath: `${projectDir("fresh-0")}/out`, deleteFile: false, pathToReplace: "Castle/" }),
    ]);
    // Into no project, the extraction starts before the components are read, and is taken as it is.
    expect(calls.order).toEqual(["decompress_zip_file", "write_pack_archive", "write_pack_archive"]);
    expect(host().readText(`${projectDir("fresh-0")}/out/Content/world_template/levelname.txt`)).toBe("Castle");
    expect(state().importState).toMatchObject({ importing: false, fileLoaded: true });
    expect(state().importState.importStatus).toMatchObject({ worldPack: ImportStatus.IMPORTED, worldBehaviorPack: ImportStatus.IMPORTED });
    expect(host().has(`${projectDir("fresh-0")}/project.json`)).toBe(true);
    // The extraction's toast shows from its start and gives way to the success toast at its end.
    const toastCalls = [...vi.mocked(toast.loading).mock.invocationCallOrder.map((at) => ["loading", at]),
      ...vi.mocked(toast.success).mock.invocationCallOrder.map((at) => ["success", at])].sort((a, b) => Number(a[1]) - Number(b[1])).map(([kind]) => kind);
    expect(toastCalls).toEqual(["loading", "loading", "success"]);
    expect(vi.mocked(toast.loading).mock.calls.every(([, options]) => options?.id === "unzipping-file")).toBe(true);
    expect(vi.mocked(toast.loading).mock.invocationCallOrder[0]).toBeLessThan(vi.mocked(toast.dismiss).mock.invocationCallOrder[0]);
  });

  it("the readers take the manifests the analysis read, and the host reads each once", async () => {
    const calls = archiveHost(host());
    await state().openFileOrFolder("NORMAL", false);
    const manifests = Object.keys(ENTRIES).filter((name) => name.endsWith("manifest.json"));
    expect([...calls.entryReads].sort()).toEqual([...manifests].sort());
    expect((await state().importPack("NORMAL")).error).toBeNull();
    expect(calls.entryReads.filter((name) => name.endsWith("manifest.json")).sort()).toEqual([...manifests].sort());
    // The texts, which the analysis did not read, were read by the import.
    expect(calls.entryReads).toContain("Castle/Content/world_template/texts/en_US.lang");
    expect(state().project!.worldPack?.behaviorPack?.manifest.header.uuid).toBe("b-1");
  });

  it("an archive the host cannot read is not a valid pack, and the dialog can go on", async () => {
    archiveHost(host(), { unreadable: true });
    expect(await state().openFileOrFolder("NORMAL", false)).toBe(false);
    expect(toast.error).toHaveBeenCalledWith("pack.errors.import.notValidPack", expect.anything());
    expect(state().importState.packAnalysis).toBeNull();
    // What was staged for it goes; so does what is staged for a source the dialog is reset from.
    expect(host().callsOf("discard_staged_content")).toHaveLength(1);
    state().resetImport();
    expect(host().callsOf("discard_staged_content")).toHaveLength(2);
  });

  it("into a new project, a component that fails removes the pack archives and the content copied meanwhile", async () => {
    const calls = archiveHost(host(), { failPack: "behaviorPack" });
    await state().openFileOrFolder("NORMAL", false);
    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toEqual({ message: "pack.errors.import.bpFailed" });
    expect(state().importState.importing).toBe(false);
    expect(state().importState.importStatus.worldBehaviorPack).toBe(ImportStatus.ERROR_WHILE_IMPORTING);
    expect(calls.packArchives).toHaveLength(2);
    expect(host().has(`${projectDir("fresh-0")}/packs/world.zip`)).toBe(false);
    expect(host().list(`${projectDir("fresh-0")}/packs`).some((path) => path.includes("incoming"))).toBe(false);
    expect(calls.extractions).toHaveLength(1);
    await vi.waitFor(() => expect(host().has(`${projectDir("fresh-0")}/out`)).toBe(false));
    expect(state().project).toBeNull();
    // The extraction's toast went with it.
    expect(toast.loading).toHaveBeenCalledWith("bw.unzippingFile", expect.objectContaining({ id: "unzipping-file" }));
    expect(toast.dismiss).toHaveBeenCalledWith("unzipping-file");
  });

  it("a world that fails leaves no staged archive of the packs read beside it, nor their statuses busy", async () => {
    const calls = archiveHost(host(), { failPack: "world" });
    await state().openFileOrFolder("NORMAL", false);
    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toEqual({ message: "pack.errors.import.worldFailed" });
    expect(calls.packArchives).toHaveLength(2);
    expect(host().list(`${projectDir("fresh-0")}/packs`)).toEqual([]);
    expect(state().importState.importStatus).toMatchObject({
      worldPack: ImportStatus.ERROR_WHILE_IMPORTING,
      worldBehaviorPack: ImportStatus.NOT_ALLOWED_TO_IMPORT,
    });
  });

  it("into a project, nothing is extracted before every component was read", async () => {
    const calls = archiveHost(host());
    await state().createProject(PackType.SKIN);
    const uuid = state().project!.uuid;
    host().mkdirs(`${projectDir(uuid)}/out/Content/skin_pack`);
    host().writeText(`${projectDir(uuid)}/out/Content/skin_pack/skins.json`, "{}");
    host().mkdirs(`${projectDir(uuid)}/packs`);
    host().writeText(`${projectDir(uuid)}/packs/world.zip`, "the project's own");
    await state().openFileOrFolder("NORMAL", false);

    const failing = archiveHost(host(), { failPack: "behaviorPack" });
    expect((await state().importPack("NORMAL")).error).toEqual({ message: "pack.errors.import.bpFailed" });
    expect(failing.extractions).toEqual([]);
    expect(host().readText(`${projectDir(uuid)}/out/Content/skin_pack/skins.json`)).toBe("{}");
    // The project's archive stays as it was: the import's went beside it, and went.
    expect(host().readText(`${projectDir(uuid)}/packs/world.zip`)).toBe("the project's own");
    expect(host().list(`${projectDir(uuid)}/packs`)).toEqual([`${projectDir(uuid)}/packs/world.zip`]);

    const working = archiveHost(host());
    expect((await state().importPack("NORMAL")).error).toBeNull();
    expect(working.order).toEqual(["write_pack_archive", "write_pack_archive", "decompress_zip_file"]);
    expect(host().readText(`${projectDir(uuid)}/packs/world.zip`)).toBe("archive of Castle/Content/world_template");
    expect(state().project).toMatchObject({ uuid, packType: PackType.WORLD_SKIN });
    expect(calls.extractions).toEqual([]);
  });

  it("a failure while building the project ends the import with a message instead of escaping", async () => {
    archiveHost(host());
    await state().openFileOrFolder("NORMAL", false);
    useAppStore.setState({ mergeImport: async () => Promise.reject(new Error("merge broke")) });
    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toEqual({ message: "pack.errors.import.finishFailed" });
    expect(state().importState.importing).toBe(false);
    expect(state().importState.importStatus.worldPack).toBe(ImportStatus.ERROR_WHILE_IMPORTING);
  });

  it.each([
    ["an empty id", () => vi.mocked(getUUIDs).mockResolvedValueOnce([""])],
    ["a failed request for one", () => vi.mocked(getUUIDs).mockRejectedValueOnce(new Error("host gone"))],
  ])("never goes on without a project id (%s), and ends with a message", async (_, noId) => {
    const calls = archiveHost(host());
    await state().openFileOrFolder("NORMAL", false);
    noId();
    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toEqual({ message: "pack.errors.import.finishFailed" });
    expect(state().importState.importing).toBe(false);
    expect(calls.packArchives).toEqual([]);
    expect(state().project).toBeNull();
  });
});

describe("importing a folder", () => {
  const SOURCE = "/home/tester/Mobs";
  const RP_MANIFEST = JSON.stringify({
    format_version: 2,
    header: { name: "pack.name", uuid: "r-1", version: [1, 0, 0] },
    modules: [{ type: "resources", uuid: "r-2", version: [1, 0, 0] }],
  });

  /** An add-on folder with its art in "art/"; the host's copy cuts `pathToReplace` off each name. */
  function addonFolder(backend: MemoryBackend): void {
    const put = (path: string, text: string) => {
      backend.mkdirs(path.slice(0, path.lastIndexOf("/")));
      backend.writeText(path, text);
    };
    put(`${SOURCE}/behavior_packs/mobs_bp/manifest.json`, BP_MANIFEST);
    put(`${SOURCE}/resource_packs/mobs_rp/manifest.json`, RP_MANIFEST);
    put(`${SOURCE}/art/Marketing Art/Mobs_MarketingKeyArt.jpg`, "key");
    put(`${SOURCE}/art/Marketing Art/Mobs_MarketingScreenshot_0.jpg`, "shot");
    put(`${SOURCE}/art/Store Art/Mobs_panorama.jpg`, "panorama");
    backend.onCommand("plugin:dialog|open", () => SOURCE);
    backend.onCommand("copy_folder_command", (args) => {
      const cut = String(args.pathToReplace ?? "");
      for (const path of backend.list(SOURCE)) {
        const relative = path.slice(SOURCE.length + 1);
        const text = backend.readText(path);
        if (text === undefined) continue;
        const name = cut && relative.startsWith(cut) ? relative.slice(cut.length) : relative;
        put(`${String(args.targetPath)}/${name}`, text);
      }
      return true;
    });
  }

  it("an add-on's art folder below the packs ends up in the project's art folders, not in Content/", async () => {
    addonFolder(host());
    expect(await state().openFileOrFolder("NORMAL", true)).toBe(true);
    const outcome = await state().importPack("NORMAL");
    expect(outcome.error).toBeNull();
    const out = `${projectDir("fresh-0")}/out`;
    expect(host().readText(`${out}/Content/behavior_packs/mobs_bp/manifest.json`)).toBe(BP_MANIFEST);
    expect(host().readText(`${out}/Marketing Art/Mobs_MarketingKeyArt.jpg`)).toBe("key");
    expect(host().readText(`${out}/Store Art/Mobs_panorama.jpg`)).toBe("panorama");
    expect(host().has(`${out}/Content/art`)).toBe(false);
    // The project's art is read from there.
    const { arts } = state().project!;
    expect(arts.keyArt).toMatchObject({ path: "Marketing Art/Mobs_MarketingKeyArt.jpg", url_blob_path: expect.stringMatching(/^blob:/) });
    expect(arts.marketingArts.map((art) => art.path)).toEqual(["Marketing Art/Mobs_MarketingScreenshot_0.jpg"]);
    expect(arts.panorama?.url_blob_path).toMatch(/^blob:/);
  });
});
