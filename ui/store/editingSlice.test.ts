import { resolveObjectURL } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CreationType, ImportType, PackType, type ImportTarget } from "../model/enums";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  emptyArts,
  emptyPackAnalysis,
  fromTemplate,
} from "../model/templates";
import type {
  AddonContainer,
  PackAnalysis,
  PackRecord,
  PackText,
  Project,
  SkinPackRecord,
  WorldContainer,
} from "../model/types";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { useAppStore } from "./appStore";
import { bareProject, uploaded } from "./art/testFixtures";
import { DATA, freshStore, SESSION, writeHostSession } from "./storeTestKit";
import { useStepsStore } from "./stepsStore";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();
const project = () => state().project!;
const out = (uuid = project().uuid) => `${DATA}/Projects/${uuid}/out`;

function setPath(pathname: string): void {
  (globalThis as unknown as { window: { location?: { pathname: string } } }).window.location = { pathname };
}

beforeEach(() => {
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  writeHostSession(backend);
  useAppStore.setState({ loadedSession: true, sessionUUID: SESSION });
  setPath("/");
});
afterEach(() => uninstall());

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
    expect(after.skinPack).toEqual(fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK));
  });

  it("a new project takes the default partner art and the steps of its type, and is saved", async () => {
    const partner = uploaded("defaultPartnerArt.jpg", 1920, 1080, { path: `${DATA}/Assets/defaultPartnerArt.jpg` });
    useAppStore.setState({ defaultPartnerArt: partner });
    setPath("/project/art");
    const created = (await state().createProject(PackType.WORLD))!;
    expect(created).toMatchObject({ packType: "world", creationType: "new", addonPack: null, skinPack: null });
    expect(created.uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(created.arts).toEqual({ ...emptyArts(), partnerArt: { ...partner, url_blob_path: expect.stringMatching(/^blob:/) } });
    expect(useStepsStore.getState()).toMatchObject({ currentStep: 1, steps: 4 });
    expect(JSON.parse(backend.readText(`${DATA}/Projects/${created.uuid}/project.json`)!).packType).toBe("world");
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
      backend.mkdirs(`${out(first.uuid)}/${folder}`);
    }
    useAppStore.setState({ project: { ...project(), arts: { ...emptyArts(), keyArt: uploaded("k.jpg"), panorama: uploaded("p.jpg", 2000, 450) } } });
    await state().createProject(PackType.WORLD);
    expect(project().packType).toBe(PackType.SKIN);
    expect(backend.has(`${out()}/Content/world_template`)).toBe(false);
    expect(backend.has(`${out()}/Content/skin_pack`)).toBe(true);
    expect([project().arts.keyArt, project().arts.panorama]).toEqual([expect.anything(), null]);

    await state().createProject(PackType.TEXTURE_PACK);
    await state().createProject(PackType.TEXTURE_PACK);
    expect(backend.has(`${out()}/Content/resource_packs`)).toBe(false);
    expect(backend.has(`${out()}/Content/skin_pack`)).toBe(true);

    expect(await state().createProject(PackType.SKIN)).toBeNull();
    expect(backend.has(`${DATA}/Projects/${first.uuid}`)).toBe(false);
    expect(useStepsStore.getState().sidebarSteps).toEqual({ title: ["packType"], stepsPath: ["/"] });
  });

  it("a texture pack's folder comes from its path, which must stay inside the project", async () => {
    await compose(PackType.WORLD, PackType.TEXTURE_PACK);
    backend.mkdirs(`${out()}/Content/world_template`);
    backend.mkdirs(`${DATA}/Assets`);
    useAppStore.setState({ project: { ...project(), texturePack: { ...project().texturePack!, filePath: "../../../Assets" } } });
    await state().createProject(PackType.TEXTURE_PACK);
    expect(project().packType).toBe(PackType.WORLD);
    expect([backend.has(`${DATA}/Assets`), backend.has(`${out()}/Content/world_template`)]).toEqual([true, true]);
  });
});

function analysis(flags: Partial<PackAnalysis>): PackAnalysis {
  return { ...emptyPackAnalysis(), defaultPackName: "Imported", ...flags };
}
const world = () => fromTemplate<WorldContainer>(DEFAULT_WORLD_PACK);
const texture = () => fromTemplate<PackRecord>(DEFAULT_TEXTURE_PACK);
const skins = () => fromTemplate<SkinPackRecord>(DEFAULT_SKIN_PACK);

describe("merging an import", () => {
  const FLAGS: Record<string, [Partial<PackAnalysis>, Partial<Project>]> = {
    skin: [{ isSkinPack: true }, { skinPack: skins() }],
    world: [{ isWorldPack: true }, { worldPack: world() }],
    dynamic_world: [{ isDynamicWorldPack: true }, { dynamicWorldPack: world() }],
    texture_skin: [{ isSkinPack: true, isTexturePack: true }, { skinPack: skins(), texturePack: texture() }],
    world_skin: [{ isSkinPack: true, isWorldPack: true }, { skinPack: skins(), worldPack: world() }],
    texture: [{ isTexturePack: true }, { texturePack: texture() }],
  };
  const CURRENT: Record<string, Partial<Project>> = {
    world: { worldPack: world() },
    texture: { texturePack: texture() },
    world_texture: { worldPack: world(), texturePack: texture() },
    skin: { skinPack: skins() },
    mashup: { skinPack: skins(), worldPack: world(), texturePack: texture() },
  };

  function imported(type: string, change: Partial<Project> = {}): Project {
    const [flags, packs] = FLAGS[type];
    return bareProject(PackType.NONE, { uuid: "imported", packAnalysis: analysis(flags), ...structuredClone(packs), ...change });
  }

  it.each([
    ["dynamic_world", "texture", "dynamic_world_texture", ["dynamicWorldPack", "texturePack"]],
    ["texture_skin", "world", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["skin", "world_texture", "world_texture", ["worldPack", "texturePack", "skinPack"]],
    ["world", "skin", "world_skin", ["worldPack", "skinPack"]],
    ["world_skin", "texture", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["texture", "world", "world_texture", ["worldPack", "texturePack"]],
    ["texture", "mashup", "mashup", ["worldPack", "skinPack", "texturePack"]],
    ["world", "world", "world", ["worldPack"]],
  ])("imported %s into %s gives %s", async (importedType, currentType, resultType, present) => {
    const current = bareProject(currentType as PackType, CURRENT[currentType]);
    state().setProject(current);
    const incoming = imported(importedType);
    const result = await state().migrateProjects(incoming, "NORMAL");
    expect(result.packType).toBe(resultType);
    expect(result.creationType).toBe(CreationType.MIGRATION);
    const packs = ["worldPack", "dynamicWorldPack", "skinPack", "texturePack"] as const;
    expect(packs.filter((key) => result[key] !== null)).toEqual(expect.arrayContaining(present));
    expect(packs.filter((key) => result[key] !== null)).toHaveLength(present.length);
    // The current world is kept when the import brings none.
    if (!incoming.worldPack && current.worldPack) expect(result.worldPack!.world).toEqual(current.worldPack.world);
  });

  it("into no project: the type of the analysis, an import, texts completed", async () => {
    const result = await state().migrateProjects(imported("world", { addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }), "NORMAL");
    expect(result).toMatchObject({ packType: "world", creationType: "import", addonPack: null });
    expect(result.worldPack!.world!.texts[0]).toMatchObject({
      packName: "Imported",
      packDescription: "Default Imported World Pack Description",
    });
  });

  it("a texture pack imported for a world replaces the world's resource pack only", async () => {
    state().setProject(bareProject(PackType.WORLD, { worldPack: world() }));
    const resourcePack = { ...texture(), filePath: "Content/world_template/resource_packs/rp" };
    const result = await state().migrateProjects(
      imported("texture", { worldPack: { resourcePack } }),
      "WORLD" satisfies ImportTarget,
    );
    expect(result.packType).toBe(PackType.WORLD);
    expect(result.texturePack).toBeNull();
    expect(result.worldPack!.resourcePack).toEqual(resourcePack);
    expect(result.worldPack!.world).toBeDefined();
  });

  it("an add-on merged into a world moves its packs into the world template", async () => {
    state().setProject(bareProject(PackType.WORLD, { worldPack: world(), addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    const addon = fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK);
    addon.behaviorPack!.filePath = "Content/behavior_packs/BP";
    addon.resourcePack!.filePath = "Content/resource_packs/RP";
    const incoming = bareProject(PackType.NONE, {
      addonPack: addon,
      packAnalysis: analysis({ isAddonPack: true, hasBehaviorPack: true, hasResourcePack: false }),
    });
    const result = await state().migrateProjects(incoming, "NORMAL");
    expect(result.packType).toBe(PackType.WORLD);
    expect(result.addonPack).toBeNull();
    expect(result.worldPack!.behaviorPack!.filePath).toBe("Content/world_template/behavior_packs/BP");
    expect(result.worldPack!.resourcePack).toBeUndefined();
  });

  it("imported art replaces the current images, appends screenshots and files world icons under the world", async () => {
    const oldKey = uploaded("old.jpg", 1920, 1080, { path: "Store Art/old.jpg" });
    const keepIcon = uploaded("bp.png", 256, 256);
    state().setProject(
      bareProject(PackType.WORLD, {
        worldPack: world(),
        arts: { ...emptyArts(), keyArt: oldKey, behaviorPackIcon: keepIcon, marketingArts: [uploaded("m0.jpg")] },
      }),
    );
    backend.mkdirs(`${out()}/Store Art`);
    backend.writeText(`${out()}/Store Art/old.jpg`, "old");
    const newArts = {
      ...emptyArts(),
      keyArt: uploaded("new.jpg", 1920, 1080, { path: "Marketing Art/new.jpg" }),
      marketingArts: [uploaded("m1.jpg")],
      resourcePackIcon: uploaded("rp.png", 256, 256, { path: "Content/resource_packs/RP/pack_icon.png" }),
    };
    const incoming = bareProject(PackType.NONE, { worldPack: world(), arts: newArts, packAnalysis: analysis({ isWorldPack: true }) });
    const result = await state().migrateProjects(incoming, "NORMAL");
    expect(result.arts.keyArt).toBe(newArts.keyArt);
    expect(backend.has(`${out()}/Store Art/old.jpg`)).toBe(false);
    expect(result.arts.marketingArts.map((entry) => entry.file!.name)).toEqual(["m0.jpg", "m1.jpg"]);
    expect(result.arts.resourcePackIcon!.path).toBe("Content/world_template/resource_packs/RP/pack_icon.png");
    expect(result.arts.behaviorPackIcon).toBe(keepIcon);
  });
});

describe("completing imported texts", () => {
  const text = (packTextLanguage: string, packName = "", packDescription = ""): PackText => ({
    packTextLanguage,
    packName,
    packDescription,
    translations: [],
  });

  it("gives a skin pack without texts one English entry named after the file", () => {
    const skinPack = { ...skins(), texts: [] };
    const fixed = state().fixProjectTexts(bareProject(PackType.SKIN, { skinPack, packAnalysis: analysis({ isSkinPack: true }) }));
    expect(fixed.skinPack!.texts).toEqual([
      { packTextLanguage: "en_US.lang", packName: "Imported", packDescription: "Default Imported Skin Pack Description", translations: [] },
    ]);
  });

  it("puts English first and fills blanks of the world and its packs; texture packs stay as they are", () => {
    const container: WorldContainer = {
      world: { ...world().world!, texts: [text("fr_FR.lang", "Château", " "), text("en_US.lang", "  ", "Kept")], defaultLangIndex: 0 },
      behaviorPack: { ...texture(), texts: [], manifest: { ...texture().manifest, header: { name: "Raw" } } },
    };
    const tex = { ...texture(), texts: [] };
    const fixed = state().fixProjectTexts(
      bareProject(PackType.WORLD, {
        worldPack: container,
        texturePack: tex,
        packAnalysis: analysis({ isWorldPack: true, hasBehaviorPack: true }),
      }),
    );
    const { world: w, behaviorPack } = fixed.worldPack!;
    expect(w!.texts.map((t) => [t.packTextLanguage, t.packName, t.packDescription])).toEqual([
      ["en_US.lang", "Imported", "Kept"],
      ["fr_FR.lang", "Château", "Default Imported World Pack Description"],
    ]);
    expect(w!.defaultLangIndex).toBe(0);
    expect(behaviorPack!.texts[0].packName).toBe("Imported Behavior Pack");
    expect(behaviorPack!.manifest.header).toMatchObject({ name: "pack.name", description: "pack.description" });
    expect(fixed.texturePack!.texts).toEqual([]);
    // The imported records are replaced, not changed.
    expect(container.world!.texts[0].packTextLanguage).toBe("fr_FR.lang");
  });
});

describe("text editing", () => {
  function worldProject(defaultLangIndex: number): void {
    const container = world();
    container.world!.texts = [
      { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [{ key: "k", value: "v" }] },
      { packTextLanguage: "fr_FR.lang", packName: "", packDescription: "", translations: [] },
    ];
    container.world!.defaultLangIndex = defaultLangIndex;
    container.behaviorPack = { ...texture(), defaultLangIndex: 0 };
    container.resourcePack = { ...texture(), defaultLangIndex: 0 };
    state().setProject(bareProject(PackType.WORLD, { worldPack: container }));
  }
  const names = () => {
    const { world: w, behaviorPack, resourcePack } = project().worldPack!;
    return [w!.texts.map((t) => t.packName), behaviorPack!.texts[0].packName, resourcePack!.texts[0].packName];
  };

  it("renaming the world at index 0 renames its packs; at index 1 only the world", () => {
    worldProject(0);
    state().updateTextName("WORLD", "Castle");
    expect(names()).toEqual([["Castle", ""], "Castle Behavior Pack", "Castle Resource Pack"]);
    worldProject(1);
    state().updateTextName("WORLD", "Castle");
    expect(names()).toEqual([["", "Castle"], "", ""]);
  });

  it("the description follows the same rule and falls back to the given index", () => {
    worldProject(0);
    state().updateTextDescription("WORLD", "A castle");
    expect(project().worldPack!.behaviorPack!.texts[0].packDescription).toBe("A castle");
    const container = project().worldPack!;
    const { defaultLangIndex: _gone, ...world } = container.world!;
    useAppStore.setState({ project: { ...project(), worldPack: { world: world as PackRecord } } });
    state().updateTextDescription("WORLD", "Second", 1);
    expect(project().worldPack!.world!.texts[1].packDescription).toBe("Second");
    const before = project();
    expect(() => state().updateTextName("WORLD", "x")).toThrow("defaultLangIndex is required");
    expect(state().project).toBe(before);
  });

  it("a translation value is published only when it changes", () => {
    worldProject(0);
    const before = project();
    state().updateTextValue("WORLD", "v", 0, 0);
    state().updateTextValue("WORLD", "v", 0, 5);
    state().updateTextValue("NONE", "z", 0, 0);
    expect(state().project).toBe(before);
    state().updateTextValue("WORLD", "w", 0, 0);
    expect(project().worldPack!.world!.texts[0].translations).toEqual([{ key: "k", value: "w" }]);
    expect(before.worldPack!.world!.texts[0].translations[0].value).toBe("v");
  });

  it("languages and their keys", () => {
    worldProject(0);
    const german = { packTextLanguage: "de_DE.lang", packName: "", packDescription: "", translations: [] };
    expect(state().addLanguage("WORLD", german)).toBe(-1);
    expect(state().addLanguage("WORLD", { ...german })).toBe(2);
    expect(state().addLanguage("ADDON_BEHAVIOR_PACK", german)).toBe(0);
    expect(state().getIndexByLanguage("WORLD", "de_DE.lang")).toBe(2);
    state().removeLanguage("WORLD", 3);
    state().addLanguageKey("WORLD", "de_DE.lang", { key: "a", value: "b" });
    state().addLanguageKey("WORLD", "xx.lang", { key: "a", value: "b" });
    expect(project().worldPack!.world!.texts.map((t) => t.translations.length)).toEqual([1, 0, 1]);
    state().removeLanguageKey("WORLD", "de_DE.lang", 0);
    expect(project().worldPack!.world!.texts[2].translations).toEqual([]);
    // A world pack without any entry gets none through these actions.
    useAppStore.setState({ project: { ...project(), worldPack: { ...project().worldPack!, behaviorPack: { ...texture(), texts: [] } } } });
    state().addLanguage("WORLD_BEHAVIOR_PACK", german);
    expect(project().worldPack!.behaviorPack!.texts).toEqual([]);
  });
});

describe("resets", () => {
  it("resetting a mash-up's behavior pack removes its folder, icon and record", async () => {
    const container = world();
    container.behaviorPack = { ...texture(), filePath: "Content/world_template/behavior_packs/BP" };
    state().setProject(
      bareProject(PackType.MASHUP, {
        worldPack: container,
        skinPack: skins(),
        texturePack: texture(),
        arts: { ...emptyArts(), behaviorPackIcon: uploaded("bp.png", 256, 256) },
      }),
    );
    backend.mkdirs(`${out()}/Content/world_template/behavior_packs/BP`);
    backend.mkdirs(`${out()}/Content/world_template/resource_packs/RP`);
    expect(await state().resetWorld("BEHAVIOR_PACK")).toBe(true);
    expect(project().worldPack).not.toHaveProperty("behaviorPack");
    expect(project().worldPack!.world).toBeDefined();
    expect(project().arts.behaviorPackIcon).toBeNull();
    expect(backend.has(`${out()}/Content/world_template/behavior_packs/BP`)).toBe(false);
    expect(backend.has(`${out()}/Content/world_template/resource_packs/RP`)).toBe(true);
  });

  it("an add-on's resource pack falls back to its standard folder; a world reset empties the container", async () => {
    state().setProject(bareProject(PackType.ADD_ON, { addonPack: fromTemplate<AddonContainer>(DEFAULT_ADDON_PACK) }));
    backend.mkdirs(`${out()}/Content/resource_packs/RP`);
    await state().resetWorld("RESOURCE_PACK");
    expect(backend.has(`${out()}/Content/resource_packs`)).toBe(false);
    expect(project().addonPack).not.toHaveProperty("resourcePack");
    expect(project().addonPack!.behaviorPack).toBeDefined();

    state().setProject(bareProject(PackType.WORLD, { worldPack: world(), arts: { ...emptyArts(), worldIcon: uploaded("w.jpg", 800, 450) } }));
    backend.mkdirs(`${out()}/Content/world_template/db`);
    await state().resetWorld("WORLD");
    expect(project().worldPack).toEqual({});
    expect(project().arts.worldIcon).toBeNull();
    expect(backend.has(`${out()}/Content/world_template`)).toBe(false);
  });

  it("resetTexture gives a fresh texture pack", async () => {
    expect(await state().resetTexture()).toBe(false);
    state().setProject(bareProject(PackType.TEXTURE_PACK, { texturePack: { ...texture(), folderName: "Mine" }, arts: { ...emptyArts(), textureIcon: uploaded("t.png", 64, 64) } }));
    expect(await state().resetTexture()).toBe(true);
    expect([project().texturePack, project().arts.textureIcon]).toEqual([texture(), null]);
  });
});

describe("edits made while an action waits", () => {
  it("removing a component keeps an edit made while its files were removed", async () => {
    await compose(PackType.WORLD, PackType.SKIN);
    backend.mkdirs(`${out()}/Content/world_template/db`);
    const removing = state().createProject(PackType.WORLD);
    state().updateTextName("SKIN", "Edited meanwhile");
    const result = (await removing)!;
    expect(result.packType).toBe(PackType.SKIN);
    expect(result.worldPack).toBeNull();
    expect(result.skinPack!.texts[0].packName).toBe("Edited meanwhile");
    expect(project()).toBe(result);
  });

  const mashup = (uuid: string) => {
    const container = world();
    container.behaviorPack = { ...texture(), filePath: "Content/world_template/behavior_packs/BP" };
    return bareProject(PackType.MASHUP, {
      uuid,
      worldPack: container,
      skinPack: skins(),
      texturePack: { ...texture(), folderName: uuid },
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

describe("steps, colours and merges", () => {
  it("moves through the steps and stops at both ends", async () => {
    expect(state().goForward()).toBe("/");
    await state().createProject(PackType.SKIN);
    expect(state().getCurrentStepRoute()).toBe("/");
    expect([state().goForward(), state().goForward(), state().goForward()]).toEqual([
      "/project/art/",
      "/project/skin-pack/",
      "/project/package/",
    ]);
    expect(state().goForward()).toBe("/");
    expect(useStepsStore.getState().currentStep).toBe(3);
    expect(state().goBackward()).toBe("/project/skin-pack/");
  });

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
