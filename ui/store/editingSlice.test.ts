import { resolveObjectURL } from "node:buffer";
import { describe, expect, it, vi } from "vitest";
import { ImportType, PackType } from "../model/enums";
import { DEFAULT_ADDON_PACK, emptyArts, fromTemplate } from "../model/templates";
import type { AddonContainer, Project } from "../model/types";
import { useAppStore } from "./appStore";
import { bareProject, uploaded } from "./art/testFixtures";
import { useStepsStore } from "./stepsStore";
import { DATA, eachTestWithSessionStore, setPagePath, templateSkins, templateTexture, templateWorld } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const host = eachTestWithSessionStore();
const state = () => useAppStore.getState();
const project = () => state().project!;
const out = (uuid = project().uuid) => `${DATA}/Projects/${uuid}/out`;

async function compose(...requests: PackType[]): Promise<Project | null> {
  let result: Project | null = null;
  for (const request of requests) result = await state().createProject(request);
  return result;
}

describe("composition", () => {
  const { SKIN, WORLD, DYNAMIC_WORLD, TEXTURE_PACK, MASHUP, ADD_ON } = PackType;
  it.each([
    [[SKIN, WORLD], "world_skin"],
    [[SKIN, DYNAMIC_WORLD], "dynamic_world_skin"],
    [[SKIN, TEXTURE_PACK], "texture_skin"],
    [[SKIN, MASHUP], "mashup"],
    [[WORLD, SKIN, WORLD], "skin"],
    [[WORLD, SKIN, SKIN], "world"],
    [[MASHUP, SKIN], "world_texture"],
    [[MASHUP, TEXTURE_PACK], "world_skin"],
    [[MASHUP, WORLD], "texture_skin"],
    [[DYNAMIC_WORLD, TEXTURE_PACK, SKIN, SKIN], "dynamic_world_texture"],
    [[WORLD, DYNAMIC_WORLD], "none"],
    [[WORLD, WORLD], null],
    [[MASHUP, MASHUP], null],
    [[ADD_ON, ADD_ON], null],
  ])("%j gives %s", async (requests, packType) => {
    const result = await compose(...requests);
    expect(result?.packType ?? null).toBe(packType);
    expect(state().project?.packType ?? null).toBe(packType);
  });

  it("a mash-up request on a world + texture project adds only a skin pack", async () => {
    const before = (await compose(PackType.WORLD, PackType.TEXTURE_PACK))!;
    const after = (await state().createProject(PackType.MASHUP))!;
    expect(after.packType).toBe(PackType.MASHUP);
    expect([after.worldPack, after.texturePack, after.dynamicWorldPack]).toEqual([before.worldPack, before.texturePack, null]);
    expect(after.skinPack).toEqual(templateSkins());
  });

  it("a new project takes the default partner art and the steps of its type, and is saved", async () => {
    const partner = uploaded("defaultPartnerArt.jpg", 1920, 1080, { path: `${DATA}/Assets/defaultPartnerArt.jpg` });
    useAppStore.setState({ defaultPartnerArt: partner });
    setPagePath("/project/art");
    const created = (await state().createProject(PackType.WORLD))!;
    expect(created).toMatchObject({ packType: "world", creationType: "new", addonPack: null, skinPack: null });
    expect(created.uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(created.arts).toEqual({ ...emptyArts(), partnerArt: { ...partner, url_blob_path: expect.stringMatching(/^blob:/) } });
    expect(useStepsStore.getState()).toMatchObject({ currentStep: 1, steps: 4 });
    expect(JSON.parse(host().readText(`${DATA}/Projects/${created.uuid}/project.json`)!).packType).toBe("world");
  });

  it("the project's partner art has its own URL: neither holder's release blanks the other's preview", async () => {
    const live = (url: string) => resolveObjectURL(url) !== undefined;
    const partner = uploaded("defaultPartnerArt.jpg", 1920, 1080, { path: `${DATA}/Assets/defaultPartnerArt.jpg` });
    useAppStore.setState({ defaultPartnerArt: partner, saveSettings: vi.fn(async () => true) });
    const copy = (await state().createProject(PackType.WORLD))!.arts.partnerArt!;
    // A packaging run gives the project's copy its own file name; resetting the art releases it.
    useAppStore.setState({ project: { ...project(), arts: { ...project().arts, partnerArt: { ...copy, path: `${out()}/Sky_PartnerArt.jpg` } } } });
    await state().resetArtFiles();
    expect([live(partner.url_blob_path), live(copy.url_blob_path)]).toEqual([true, false]);

    await state().createProject(null);
    const second = (await state().createProject(PackType.WORLD))!.arts.partnerArt!;
    await state().deleteDefaultPartnerArt();
    expect([live(partner.url_blob_path), live(second.url_blob_path)]).toEqual([false, true]);
  });

  it("removing a component removes its folder and its art only; removing the last one discards the project", async () => {
    const first = (await compose(PackType.WORLD, PackType.SKIN))!;
    for (const folder of ["Content/world_template/db", "Content/skin_pack", "Content/resource_packs/tex"]) {
      host().mkdirs(`${out(first.uuid)}/${folder}`);
    }
    useAppStore.setState({ project: { ...project(), arts: { ...emptyArts(), keyArt: uploaded("k.jpg"), panorama: uploaded("p.jpg", 2000, 450) } } });
    await state().createProject(PackType.WORLD);
    expect(project().packType).toBe(PackType.SKIN);
    expect(host().has(`${out()}/Content/world_template`)).toBe(false);
    expect(host().has(`${out()}/Content/skin_pack`)).toBe(true);
    expect([project().arts.keyArt, project().arts.panorama]).toEqual([expect.anything(), null]);

    await state().createProject(PackType.TEXTURE_PACK);
    await state().createProject(PackType.TEXTURE_PACK);
    expect(host().has(`${out()}/Content/resource_packs`)).toBe(false);
    expect(host().has(`${out()}/Content/skin_pack`)).toBe(true);

    // The last run of the discarded project is not shown as the next project's.
    useAppStore.setState({ outputZipFile: "/home/creator/Sky.zip", packagingError: true });
    expect(await state().createProject(PackType.SKIN)).toBeNull();
    expect(host().has(`${DATA}/Projects/${first.uuid}`)).toBe(false);
    expect(state()).toMatchObject({ outputZipFile: null, packagingError: false });
    expect(useStepsStore.getState().sidebarSteps).toEqual({ title: ["packType"], stepsPath: ["/"] });
  });

  it("a texture pack's folder comes from its path, which must stay inside the project", async () => {
    await compose(PackType.WORLD, PackType.TEXTURE_PACK);
    host().mkdirs(`${out()}/Content/world_template`);
    host().mkdirs(`${DATA}/Assets`);
    useAppStore.setState({ project: { ...project(), texturePack: { ...project().texturePack!, filePath: "../../../Assets" } } });
    await state().createProject(PackType.TEXTURE_PACK);
    expect(project().packType).toBe(PackType.WORLD);
    expect([host().has(`${DATA}/Assets`), host().has(`${out()}/Content/world_template`)]).toEqual([true, true]);
  });
});

describe("resets", () => {
  it("resetting a mash-up's behavior pack removes its folder, icon and record", async () => {
    const container = templateWorld();
    container.behaviorPack = { ...templateTexture(), filePath: "Content/world_template/behavior_packs/BP" };
    state().setProject(
      bareProject(PackType.MASHUP, {
        worldPack: container,
        skinPack: templateSkins(),
        texturePack: templateTexture(),
        arts: { ...emptyArts(), behaviorPackIcon: uploaded("bp.png", 256, 256) },
      }),
    );
    host().mkdirs(`${out()}/Content/world_template/behavior_packs/BP`);
    host().mkdirs(`${out()}/Content/world_template/resource_packs/RP`);
    expect(await state().resetWorld("BEHAVIOR_PACK")).toBe(true);
    expect(project().worldPack).not.toHaveProperty("behaviorPack");
    expect(project().worldPack!.world).toBeDefined();
    expect(project().arts.behaviorPackIcon).toBeNull();
    expect(host().has(`${out()}/Content/world_template/behavior_packs/BP`)).toBe(false);
    expect(host().has(`${out()}/Content/world_template/resource_packs/RP`)).toBe(true);
  });

  it("an add-on's resource pack falls back to its standard folder; a world reset empties the container", async () => {
    state().setProject(bareProject(PackType.ADD_ON, { addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    host().mkdirs(`${out()}/Content/resource_packs/RP`);
    await state().resetWorld("RESOURCE_PACK");
    expect(host().has(`${out()}/Content/resource_packs`)).toBe(false);
    expect(project().addonPack).not.toHaveProperty("resourcePack");
    expect(project().addonPack!.behaviorPack).toBeDefined();

    state().setProject(bareProject(PackType.WORLD, { worldPack: templateWorld(), arts: { ...emptyArts(), worldIcon: uploaded("w.jpg", 800, 450) } }));
    host().mkdirs(`${out()}/Content/world_template/db`);
    await state().resetWorld("WORLD");
    expect(project().worldPack).toEqual({});
    expect(project().arts.worldIcon).toBeNull();
    expect(host().has(`${out()}/Content/world_template`)).toBe(false);
  });

  it("resetTexture gives a fresh texture pack", async () => {
    expect(await state().resetTexture()).toBe(false);
    state().setProject(bareProject(PackType.TEXTURE_PACK, { texturePack: { ...templateTexture(), folderName: "Mine" }, arts: { ...emptyArts(), textureIcon: uploaded("t.png", 64, 64) } }));
    expect(await state().resetTexture()).toBe(true);
    expect([project().texturePack, project().arts.textureIcon]).toEqual([templateTexture(), null]);
  });
});

describe("edits made while an action waits", () => {
  it("removing a component keeps an edit made while its files were removed", async () => {
    await compose(PackType.WORLD, PackType.SKIN);
    host().mkdirs(`${out()}/Content/world_template/db`);
    const removing = state().createProject(PackType.WORLD);
    state().updateTextName("SKIN", "Edited meanwhile");
    const result = (await removing)!;
    expect(result.packType).toBe(PackType.SKIN);
    expect(result.worldPack).toBeNull();
    expect(result.skinPack!.texts[0].packName).toBe("Edited meanwhile");
    expect(project()).toBe(result);
  });

  const mashup = (uuid: string) => {
    const container = templateWorld();
    container.behaviorPack = { ...templateTexture(), filePath: "Content/world_template/behavior_packs/BP" };
    return bareProject(PackType.MASHUP, {
      uuid,
      worldPack: container,
      skinPack: templateSkins(),
      texturePack: { ...templateTexture(), folderName: uuid },
      arts: { ...emptyArts(), behaviorPackIcon: uploaded("bp.png", 256, 256), textureIcon: uploaded("t.png", 64, 64) },
    });
  };
  it.each([
    ["discarding", () => state().createProject(PackType.MASHUP)],
    ["resetTexture", () => state().resetTexture()],
    ["resetWorld of the world", () => state().resetWorld("WORLD")],
    ["resetWorld of the behavior pack", () => state().resetWorld("BEHAVIOR_PACK")],
  ])("%s leaves a project opened meanwhile alone", async (_action, run) => {
    state().setProject(mashup("first"));
    const running = run();
    const opened = mashup("second");
    state().setProject(opened);
    await running;
    expect(state().project).toBe(opened);
  });
});

describe("colours, editing flags and property merges", () => {
  it("colour keys and editing flags follow the pack type", async () => {
    expect(state().getColorByPackType()).toBe("skin");
    expect(state().isEditing(PackType.MASHUP)).toBe(false);
    await compose(PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK);
    expect(state().getColorByPackType()).toBe("texture");
    expect([state().isEditing(PackType.DYNAMIC_WORLD), state().isEditing(PackType.WORLD), state().isEditing(PackType.MASHUP)]).toEqual([
      true,
      false,
      true,
    ]);
  });

  it("property merges replace only the named record", () => {
    state().setProject(bareProject(PackType.ADD_ON, { addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    const before = project().addonPack!;
    state().updateBehaviorPackProps({ importType: ImportType.FOLDER, filePath: "Content/behavior_packs/BP" }, "ADDON");
    state().updateResourcePackProps({ folderName: "RP" }, "TEXTURE_PACK");
    expect(project().addonPack!.behaviorPack).toMatchObject({ importType: "FOLDER", filePath: "Content/behavior_packs/BP", folderName: "Default_Pack" });
    expect(project().addonPack!.resourcePack).toBe(before.resourcePack);
    expect(project().texturePack).toBeNull();
  });
});
