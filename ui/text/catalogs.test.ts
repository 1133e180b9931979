import { describe, expect, it } from "vitest";
import { loadCatalog, translate, type MessageCatalog } from ".";

function keysOf(catalog: MessageCatalog, prefix = ""): string[] {
  return Object.entries(catalog).flatMap(([name, value]) =>
    typeof value === "string" ? [prefix + name] : keysOf(value, `${prefix}${name}.`),
  );
}

describe("message catalogs", async () => {
  const en = await loadCatalog("en");
  const es = await loadCatalog("es");
  const fr = await loadCatalog("fr");
  const enKeys = new Set(keysOf(en));
  const without = (catalog: MessageCatalog, keys: Set<string>) => keysOf(catalog).filter((k) => !keys.has(k)).sort();

  it("English has the full key set, French adds its extra keys, Spanish differs on purpose", () => {
    // The shipped catalog plus the keys later screens and checks add.
    expect(enKeys.size).toBeGreaterThanOrEqual(514);
    expect(without(en, new Set(keysOf(fr)))).toEqual([]);
    expect(without(fr, enKeys)).toEqual(
      [
        "pack.errors.import.noCompatibleContentFound",
        "pack.import.status.editProject",
        ...keysOf(en.settings as MessageCatalog, "pack.").filter((k) => k.startsWith("pack.packAnalysis.")),
      ].sort(),
    );
    expect(without(en, new Set(keysOf(es)))).toEqual([
      "home.none",
      "modals.textModal.errors.invalidKey",
      "modals.textModal.errors.invalidValue",
    ]);
    expect(without(es, enKeys)).toEqual([
      "modals.errors.invalidKey",
      "modals.errors.invalidValue",
      "pack.errors.import.noCompatibleContentFound",
      "pack.import.status.editProject",
      "project.load",
    ]);
  });

  it("translations keep every placeholder of the English text", () => {
    const placeholders = (text: string) => (text.match(/\{\{\w+\}\}/g) ?? []).sort();
    for (const key of enKeys) {
      const english = translate(en, key);
      for (const catalog of [es, fr]) {
        const other = translate(catalog, key);
        if (other !== key) expect(placeholders(other), key).toEqual(placeholders(english));
      }
    }
  });

  it.each([
    ["pack.errors.noPack", undefined, "You are not editing a Pack"],
    ["project.views.art.errors.imageDifferentSize", { correctSize: "800 x 450px" }, "Image must be 800 x 450px"],
    ["project.views.art.errors.imageDifferentSize", undefined, "Image must be {{correctSize}}"],
    ["pack.errors.needsATextFile", { type: "World Pack", other: 1 }, "You need to set a World Pack Text File"],
    ["project.views.art.errors.imageInvalidFormat", undefined, "Image must be a .png | .jpg | jpeg file"],
    ["home.selectedPackType", undefined, "Selected Pack Type: "],
    ["pack.progressMessages.packing_with_love", undefined, "Packing with love... 💖"],
    ["pack.errors", undefined, "pack.errors"],
    ["pack.errors.noPack.extra", undefined, "pack.errors.noPack.extra"],
    ["no.such.key", undefined, "no.such.key"],
    ["toString", undefined, "toString"],
  ])("English %s", (key, values, expected) => {
    expect(translate(en, key, values)).toBe(expected);
  });

  it("every occurrence of a placeholder is filled, and a missing Spanish key shows the key", () => {
    expect(translate({ a: "{{x}} and {{x}}" }, "a", { x: 2 })).toBe("2 and 2");
    expect(translate(es, "home.none")).toBe("home.none");
    expect(translate(fr, "home.none")).toBe("Aucun");
    expect(translate(es, "pack.errors.noPack")).toBe("No estás editando ningún paquete");
  });

  it("the missing-engine-version message names the form field that fixes it", () => {
    for (const catalog of [en, es, fr]) {
      const field = translate(catalog, "pack.world.minEngineVersion");
      expect(translate(catalog, "pack.errors.mapPackNeedsMinEngineVersion", { type: "X" })).toContain(field);
    }
  });

  it("refuses a language without a catalog", async () => {
    await expect(loadCatalog("de")).rejects.toThrow(/de/);
  });
});
