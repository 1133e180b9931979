// A texture + skin pack composed from two home tiles and filled step by step through the
// interface alone: the resource pack loaded from its folder with the texture card's Load button
// and the import dialog, its name, description and icon given on its page, the skins handed to
// the skin chooser, the art chosen in the host's dialogs, the archive saved from the package
// screen. Both packs of the archive are checked by the creator tools' validator: the texture pack
// against its source, the skin pack against a valid skin pack.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../lib/app.mjs";
import { archive, readJson, readLang } from "../lib/packaging.mjs";
import {
  addArt,
  byId,
  composeAndStart,
  importThroughDialog,
  openHome,
  packageFromScreen,
  retype,
  stepColours,
  stepForward,
  writeArtFiles,
} from "../lib/userFlow.mjs";
import { newFindings, validate } from "../lib/validator.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;
const SKINS = ["Painter", "Glazier"];

describe("a texture + skin pack through the interface alone", () => {
  let app;
  let work;
  let source;
  let unpacked;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), "stowmark-ui-texture-skin-"));
    source = join(work, "resource-pack-flat");
    cpSync(join(FIXTURES, "resource-pack-flat"), source, { recursive: true });
    for (const name of SKINS) copyFileSync(join(FIXTURES, "skin-pack-good", "steve_skin.png"), join(work, `${name}.png`));
    writeArtFiles(work);
    execFileSync("chmod", ["-R", "u+w", work]);
    unpacked = join(work, "unpacked");
    app = await launchApp();
    await openHome(app);
  });
  after(async () => {
    await app?.close();
    for (const folder of [work, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("is composed from two tiles and every step is filled and passed", async () => {
    assert.equal(await composeAndStart(app, ["texture", "skin"]), "/project/art/");
    await addArt(app, work, { packIcon: true, panorama: true });

    const seen = [];
    for (let route = await stepForward(app); route !== "/project/package/"; route = await stepForward(app)) {
      seen.push(route);
      if (route.startsWith("/project/texture-pack")) {
        await importThroughDialog(app, byId("texture-pack-card-header"), source, { folder: true });
        await app.waitFor("return document.querySelector(arguments[0])?.dataset.loaded === 'true';", { timeout: 20000 }, byId("texture-pack-card"));
        await retype(app, `${byId("texture-pack-card")} input`, "Paint Box");
        await retype(app, `${byId("texture-pack-card")} textarea`, "Every block in watercolour.");
        await app.type("#pack-icon-textureIcon", join(work, "icon.png"));
        await app.waitFor("return !!document.querySelector(arguments[0]);", { timeout: 15000 }, byId("textureIcon-delete"));
      } else if (route.startsWith("/project/skin-pack")) {
        await retype(app, byId("skin-pack-name"), "Paint Crew");
        await app.settled(byId("skin-import"));
        await app.type(byId("skin-import-input"), SKINS.map((name) => join(work, `${name}.png`)).join("\n"));
        await app.waitFor("return document.querySelectorAll(\"[data-testid^='skin-row-']\").length === arguments[0];", { timeout: 20000 }, SKINS.length);
      }
    }
    assert.deepEqual([...seen].sort(), ["/project/skin-pack/", "/project/texture-pack/"]);
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "passed", 3: "passed", 4: "current" });
  });

  it("is packaged with both packs, each no worse for the validator than its reference", async () => {
    const target = join(work, "Paint Crew.zip");
    await packageFromScreen(app, target);
    archive.test(target);
    execFileSync("unzip", ["-q", target, "-d", unpacked]);
    const texture = join(unpacked, "Content", "resource_packs", "resource-pack-flat");
    const skins = join(unpacked, "Content", "skin_pack");
    assert.equal(readJson(join(texture, "manifest.json")).header.uuid, readJson(join(source, "manifest.json")).header.uuid);
    const text = readLang(join(texture, "texts", "en_US.lang"));
    assert.deepEqual([text.packName, text.packDescription], ["Paint Box", "Every block in watercolour."]);
    const lines = new Map(readLang(join(skins, "texts", "en_US.lang")).translations.map((t) => [t.key, t.value]));
    assert.equal(lines.get(readJson(join(skins, "manifest.json")).header.name), "Paint Crew");
    assert.equal(readJson(join(skins, "skins.json")).skins.length, SKINS.length);

    const [textureBefore, textureAfter, skinReference, skinPacked] = await Promise.all([
      validate(source),
      validate(texture),
      validate(join(FIXTURES, "skin-pack-good")),
      validate(skins),
    ]);
    assert.deepEqual(newFindings(textureBefore, textureAfter), [], "texture pack");
    assert.deepEqual(newFindings(skinReference, skinPacked), [], "skin pack");
  });
});
