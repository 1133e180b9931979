import { describe, expect, it } from "vitest";
import { formatLocalizationSkinName, formatSkinFilePath, getSkinDefaultName } from "./skinNames";

describe("formatSkinFilePath", () => {
  it.each([
    [" My Hero! ", "default", "custom_My_Hero.png"],
    [" My Hero! ", "slim", "customSlim_My_Hero.png"],
    ["Knight (v2).1", "default", "custom_Knight_v2.1.png"],
    ["Ünïcode ✓ name", "slim", "customSlim_ncode__name.png"],
    ["tab\tname", "anything-else", "customSlim_tab_name.png"],
    // Names that already carry a model prefix are file names already.
    ["custom_Bob.png", "slim", "custom_Bob.png"],
    ["customSlim_Ann", "default", "customSlim_Ann"],
    // Unless they are no plain file name: then they are formatted like any other name.
    ["custom_x/../../settings.json", "default", "custom_custom_x....settings.json.png"],
    ["customSlim_a\\b", "slim", "customSlim_customSlim_ab.png"],
    ["-custom_x.png", "default", "custom_-custom_x.png.png"],
    ["custom_\u0000.png", "slim", "customSlim_custom_.png.png"],
  ])("%j as %s gives %j", (name, model, expected) => {
    expect(formatSkinFilePath(name, model)).toBe(expected);
  });
});

describe("formatLocalizationSkinName", () => {
  it.each([
    ["custom_My Hero", "My_Hero"],
    ["customSlim_My Hero ", "My_Hero"],
    [" Sir  Lancelot! ", "Sir__Lancelot"],
    ["custom_a custom_b", "a_b"],
    ["dash-and.dot", "dash-and.dot"],
  ])("%j gives %j", (name, expected) => {
    expect(formatLocalizationSkinName(name)).toBe(expected);
  });

  it("gives the key that naming a skin by its file name would give", () => {
    const file = formatSkinFilePath("Red Knight", "slim");
    expect(formatLocalizationSkinName(file.replace(/\.png$/, ""))).toBe(formatLocalizationSkinName("Red Knight"));
  });
});

describe("getSkinDefaultName", () => {
  const texts = [
    { translations: [{ key: "skin.Heroes.Red_Knight", value: "Red Knight" }] },
    { translations: [{ key: "skin.Heroes.Blue_Mage", value: "Mage bleu" }] },
  ];

  it("reads the skin's translation in the first text", () => {
    expect(getSkinDefaultName(texts, "Red_Knight", "Heroes")).toBe("Red Knight");
  });

  it.each([
    ["only another language has it", texts, "Blue_Mage", "Heroes"],
    ["the pack name differs", texts, "Red_Knight", "Villains"],
    ["there are no texts", [], "Red_Knight", "Heroes"],
  ])("falls back to the localization name when %s", (_case, given, skin, pack) => {
    expect(getSkinDefaultName(given, skin, pack)).toBe(skin);
  });
});
