// A skin pack made the way a person makes one, from the home tile to the archive, through the
// interface alone: art chosen in the host's file dialogs, skins handed to the skin chooser, the
// pack's name typed, the steps walked with the forward arrow, the archive saved from the package
// screen. The archive is read back and its skin pack checked by the creator tools' validator,
// against a valid skin pack written by others.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { join } from "node:path";
import { archive, readJson, readLang } from "../lib/packaging.mjs";
import {
  addArt,
  byId,
  composeAndStart,
  fillSkinPack,
  FIXTURES,
  packageFromScreen,
  stepColours,
  stepForward,
  useUserSession,
  writeArtFiles,
} from "../lib/userFlow.mjs";
import { newFindings, validate } from "../lib/validator.mjs";

/** Six skins, each its own file: a skin pack for sale needs at least six. */
const SKIN_FILES = ["Knight", "Archer", "Healer", "Rogue", "Smith", "Bard"].map((name, i) => ({
  file: `${name}.png`,
  from: i % 2 ? "alex_skin.png" : "steve_skin.png",
}));

describe("a skin pack through the interface alone", () => {
  const session = useUserSession("ui-skin", (work) => {
    for (const { file, from } of SKIN_FILES) copyFileSync(join(FIXTURES, "skin-pack-good", from), join(work, file));
    writeArtFiles(work);
  });
  const target = () => join(session.work, "Sky Heroes.zip");
  const unpacked = () => join(session.work, "unpacked");

  it("is composed from its tile, given its art, named and filled with skins, step by step", async () => {
    const { app, work } = session;
    assert.equal(await composeAndStart(app, ["skin"]), "/project/art/");
    await addArt(app, work, { screenshots: false });

    assert.equal(await stepForward(app), "/project/skin-pack/");
    assert.equal((await stepColours(app))["1"], "passed", "the art step turns to passed once left complete");
    await fillSkinPack(app, "Sky Heroes", SKIN_FILES.map(({ file }) => join(work, file)));

    assert.equal(await stepForward(app), "/project/package/");
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "passed", 3: "current" });
  });

  it("is packaged from the package screen into the submission layout", async () => {
    await packageFromScreen(session.app, target());
    archive.test(target());
    execFileSync("unzip", ["-q", target(), "-d", unpacked()]);
    const pack = join(unpacked(), "Content", "skin_pack");
    const skins = readJson(join(pack, "skins.json"));
    assert.deepEqual(
      skins.skins.map((skin) => [skin.texture, skin.geometry, skin.type]),
      // Alex's arms are three pixels wide: the chooser takes those skins as slim ones.
      SKIN_FILES.map(({ file, from }) =>
        from === "alex_skin.png"
          ? [`customSlim_${file}`, "geometry.humanoid.customSlim", "paid"]
          : [`custom_${file}`, "geometry.humanoid.custom", "paid"],
      ),
    );
    // The manifest names the pack by a key of its texts; the texts hold it and every skin's name.
    const lang = readLang(join(pack, "texts", "en_US.lang"));
    const lines = new Map(lang.translations.map((t) => [t.key, t.value]));
    assert.equal(lines.get(readJson(join(pack, "manifest.json")).header.name), "Sky Heroes");
    const missing = skins.skins.map((skin) => `skin.${skins.localization_name}.${skin.localization_name}`).filter((key) => !lines.has(key));
    assert.deepEqual(missing, []);
    const entries = archive.entries(target());
    for (const art of ["Marketing Art", "Store Art"]) assert.ok(entries.some((e) => e.startsWith(`${art}/`)), `no ${art}/ in ${entries.join(", ")}`);
  });

  it("holds a skin pack the validator finds no more fault in than in a valid one", async () => {
    const [reference, packaged] = await Promise.all([
      validate(join(FIXTURES, "skin-pack-good")),
      validate(join(unpacked(), "Content", "skin_pack")),
    ]);
    assert.deepEqual(newFindings(reference, packaged), []);
  });
});
