import { describe, expect, it, vi } from "vitest";
import { PackType } from "../model/enums";
import type { PackRecord, PackText, WorldContainer } from "../model/types";
import { useAppStore } from "./appStore";
import { bareProject } from "./art/testFixtures";
import { eachTestWithSessionStore, importAnalysis, templateSkins, templateTexture, templateWorld } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

eachTestWithSessionStore();
const state = () => useAppStore.getState();
const project = () => state().project!;

describe("completing imported texts", () => {
  const text = (packTextLanguage: string, packName = "", packDescription = ""): PackText => ({
    packTextLanguage,
    packName,
    packDescription,
    translations: [],
  });

  it("gives a skin pack without texts one English entry named after the file", () => {
    const skinPack = { ...templateSkins(), texts: [] };
    const fixed = state().fixProjectTexts(bareProject(PackType.SKIN, { skinPack, packAnalysis: importAnalysis({ isSkinPack: true }) }));
    expect(fixed.skinPack!.texts).toEqual([
      { packTextLanguage: "en_US.lang", packName: "Imported", packDescription: "Default Imported Skin Pack Description", translations: [] },
    ]);
  });

  it("puts English first and fills blanks of the world and its packs; texture packs stay as they are", () => {
    const container: WorldContainer = {
      world: { ...templateWorld().world!, texts: [text("fr_FR.lang", "Château", " "), text("en_US.lang", "  ", "Kept")], defaultLangIndex: 0 },
      behaviorPack: { ...templateTexture(), texts: [], manifest: { ...templateTexture().manifest, header: { name: "Raw" } } },
    };
    const tex = { ...templateTexture(), texts: [] };
    const fixed = state().fixProjectTexts(
      bareProject(PackType.WORLD, {
        worldPack: container,
        texturePack: tex,
        packAnalysis: importAnalysis({ isWorldPack: true, hasBehaviorPack: true }),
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
    const container = templateWorld();
    container.world!.texts = [
      { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [{ key: "k", value: "v" }] },
      { packTextLanguage: "fr_FR.lang", packName: "", packDescription: "", translations: [] },
    ];
    container.world!.defaultLangIndex = defaultLangIndex;
    container.behaviorPack = { ...templateTexture(), defaultLangIndex: 0 };
    container.resourcePack = { ...templateTexture(), defaultLangIndex: 0 };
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
    useAppStore.setState({ project: { ...project(), worldPack: { ...project().worldPack!, behaviorPack: { ...templateTexture(), texts: [] } } } });
    state().addLanguage("WORLD_BEHAVIOR_PACK", german);
    expect(project().worldPack!.behaviorPack!.texts).toEqual([]);
  });
});
