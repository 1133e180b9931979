import { beforeEach, describe, expect, it, vi } from "vitest";
import { error, info } from "../services/logger";
import { parseLangFile, readTextFiles, type LangFileContent } from "./langFiles";
import { MemorySource } from "./memorySource";

vi.mock("../services/logger");

beforeEach(() => {
  vi.clearAllMocks();
  // Restoring "Top/" in front of the paths is reported on the console; keep the output quiet.
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

describe("parseLangFile", () => {
  it.each([
    ["the first '=' splits", "skin.pack.a=Hat=Red", {}, { translations: [{ key: "skin.pack.a", value: "Hat=Red" }] }],
    ["a line without '=' is ignored", "## a comment\nno equals here", {}, { translations: [] }],
    ["an empty pack name is kept", "pack.name=", {}, { packName: "", translations: [] }],
    [
      "name and description, trimmed, CRLF lines",
      "pack.name = My Pack \r\npack.description=All about it\r\n",
      {},
      { packName: "My Pack", packDescription: "All about it", translations: [] },
    ],
    ["empty keys or values make no translation", "=value\nkey=\n  =  ", {}, { translations: [] }],
    ["skinpack. keys name skin packs", "skinpack.Wizards=Wizards", { skinPack: true }, { packName: "Wizards", translations: [] }],
    [
      "skinpack. keys are translations elsewhere",
      "skinpack.Wizards=Wizards",
      {},
      { translations: [{ key: "skinpack.Wizards", value: "Wizards" }] },
    ],
    ["the last name wins", "pack.name=A\npack.name=B", {}, { packName: "B", translations: [] }],
    [
      "lines without '=' between and after translations, and an '=' opening a line",
      "a\nb\nc=d\nno\nno\n=x\ne = f \n\nlast",
      {},
      { translations: [{ key: "c", value: "d" }, { key: "e", value: "f" }] },
    ],
    ["an empty file", "", {}, { translations: [] }],
    ["the last line without a newline", "k=v\nz=w", {}, { translations: [{ key: "k", value: "v" }, { key: "z", value: "w" }] }],
  ])("%s", (_, text, options, expected) => {
    expect(parseLangFile(text, options)).toEqual(expected);
  });

  it("reads any text as splitting it into lines would", () => {
    const bySplitting = (text: string) => {
      const content: LangFileContent = { translations: [] };
      for (const line of text.split("\n")) {
        const equals = line.indexOf("=");
        if (equals < 0) continue;
        const key = line.slice(0, equals).trim();
        const value = line.slice(equals + 1).trim();
        if (key === "pack.name") content.packName = value;
        else if (key === "pack.description") content.packDescription = value;
        else if (key && value) content.translations.push({ key, value });
      }
      return content;
    };
    const pieces = ["a", "b", "=", "==", "\n", "\r\n", " ", "pack.name", "pack.description"];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    for (let run = 0; run < 500; run++) {
      const text = Array.from({ length: next() % 24 }, () => pieces[next() % pieces.length]).join("");
      expect(parseLangFile(text), JSON.stringify(text)).toEqual(bySplitting(text));
    }
  });
});

describe("readTextFiles", () => {
  const FILES = {
    "Top/Content/behavior_packs/BP/texts/en_US.lang": "pack.name=English\nitem.a=A",
    "Top/Content/behavior_packs/BP/texts/de_DE.lang": "pack.name=Deutsch",
  };

  it("restores each path, names the text by its file, keeps the order and skips missing entries silently", async () => {
    const source = new MemorySource(FILES);
    const texts = await readTextFiles(
      source,
      ["Content/behavior_packs/BP/texts/de_DE.lang", "Content/behavior_packs/BP/texts/gone.lang", "Content/behavior_packs/BP/texts/en_US.lang"],
      { pathToReplace: "Top/" },
    );
    expect(texts).toEqual([
      { packTextLanguage: "de_DE.lang", packName: "Deutsch", packDescription: "", translations: [] },
      { packTextLanguage: "en_US.lang", packName: "English", packDescription: "", translations: [{ key: "item.a", value: "A" }] },
    ]);
    expect(source.reads).toContain("Top/Content/behavior_packs/BP/texts/gone.lang");
    expect(error).not.toHaveBeenCalled();
  });

  it("logs a file that fails to read and goes on", async () => {
    const source = new MemorySource(FILES, { unreadable: ["Top/Content/behavior_packs/BP/texts/en_US.lang"] });
    const texts = await readTextFiles(
      source,
      ["Content/behavior_packs/BP/texts/en_US.lang", "Content/behavior_packs/BP/texts/de_DE.lang"],
      { pathToReplace: "Top/" },
    );
    expect(texts.map((text) => text.packTextLanguage)).toEqual(["de_DE.lang"]);
    expect(error).toHaveBeenCalledWith(
      "[ERROR] [importer] [readTextFiles] → Error reading text file ",
      "Top/Content/behavior_packs/BP/texts/en_US.lang",
      expect.any(Error),
    );
  });

  it("never reads a path that climbs out of the content", async () => {
    const source = new MemorySource({ "../secret.lang": "pack.name=x" });
    expect(await readTextFiles(source, ["../secret.lang"], { pathToReplace: null })).toEqual([]);
    expect(source.reads).toEqual([]);
    expect(error).toHaveBeenCalledWith(
      "[ERROR] [importer] [readTextFiles] → Error reading text file ",
      "../secret.lang",
      expect.any(Error),
    );
  });

  it("logs folder reads when asked, and a missing folder file counts as a failed read", async () => {
    const source = new MemorySource({ "texts/en_US.lang": "pack.name=x" }, { isFolder: true });
    const texts = await readTextFiles(source, ["texts/en_US.lang", "texts/fr_FR.lang"], {
      pathToReplace: null,
      logFolderReads: true,
    });
    expect(texts).toHaveLength(1);
    expect(info).toHaveBeenCalledWith("|IMPORT| Reading text file", "texts/en_US.lang");
    expect(error).toHaveBeenCalledTimes(1);
  });

  it("gives an empty list when the reading as a whole fails", async () => {
    const notAList = null as unknown as string[];
    expect(await readTextFiles(new MemorySource({}), notAList, { pathToReplace: null })).toEqual([]);
    expect(error).toHaveBeenCalledWith("[ERROR] [importer] [readTextFiles] → Error reading text files", expect.any(TypeError));
  });

  it("orders the texts as the pack's languages.json lists them, whatever the listing order", async () => {
    const source = new MemorySource({
      "texts/es_ES.lang": "pack.name=Hola",
      "texts/fr_FR.lang": "pack.name=Salut",
      "texts/en_US.lang": "pack.name=Hello",
      "texts/languages.json": '["en_US", "es_ES"]',
    });
    const paths = ["texts/es_ES.lang", "texts/fr_FR.lang", "texts/en_US.lang"];
    const texts = await readTextFiles(source, paths, { pathToReplace: null, languagesJson: "texts/languages.json" });
    expect(texts.map((text) => text.packTextLanguage)).toEqual(["en_US.lang", "es_ES.lang", "fr_FR.lang"]);
  });
});
