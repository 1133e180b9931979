// A world + skin pack composed from two home tiles and filled step by step through the interface
// alone: the world loaded from its folder with the world card's Load button and the import
// dialog, the skins handed to the skin chooser, the art chosen in the host's dialogs, the archive
// saved from the package screen. Both packs of the archive are checked by the creator tools'
// validator: the world against its source, the skin pack against a valid skin pack.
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
const SKINS = ["Keeper", "Ranger", "Tamer"];

describe("a world + skin pack through the interface alone", () => {
  let app;
  let work;
  let source;
  let unpacked;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), "stowmark-ui-world-skin-"));
    source = join(work, "aop_mobwt");
    cpSync(join(FIXTURES, "world-template-folder", "aop_mobwt"), source, { recursive: true });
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
    assert.equal(await composeAndStart(app, ["world", "skin"]), "/project/art/");
    await addArt(app, work, { panorama: true });

    const seen = [];
    for (let route = await stepForward(app); route !== "/project/package/"; route = await stepForward(app)) {
      seen.push(route);
      if (route.startsWith("/project/world")) {
        await importThroughDialog(app, byId("world-pack-card-header"), source, { folder: true });
        await app.waitFor("return document.querySelector(arguments[0])?.dataset.loaded === 'true';", { timeout: 20000 }, byId("world-pack-card"));
      } else if (route.startsWith("/project/skin-pack")) {
        await retype(app, byId("skin-pack-name"), "Zoo Keepers");
        await app.settled(byId("skin-import"));
        await app.type(byId("skin-import-input"), SKINS.map((name) => join(work, `${name}.png`)).join("\n"));
        await app.waitFor("return document.querySelectorAll(\"[data-testid^='skin-row-']\").length === arguments[0];", { timeout: 20000 }, SKINS.length);
      }
    }
    assert.deepEqual(seen, ["/project/skin-pack/", "/project/world/"]);
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "passed", 3: "passed", 4: "current" });
  });

  it("is packaged with both packs, each no worse for the validator than its reference", async () => {
    const target = join(work, "Zoo Keepers.zip");
    await packageFromScreen(app, target);
    archive.test(target);
    execFileSync("unzip", ["-q", target, "-d", unpacked]);
    const world = join(unpacked, "Content", "world_template");
    const skins = join(unpacked, "Content", "skin_pack");
    assert.equal(readJson(join(world, "manifest.json")).header.uuid, readJson(join(source, "manifest.json")).header.uuid);
    const lines = new Map(readLang(join(skins, "texts", "en_US.lang")).translations.map((t) => [t.key, t.value]));
    assert.equal(lines.get(readJson(join(skins, "manifest.json")).header.name), "Zoo Keepers");
    assert.equal(readJson(join(skins, "skins.json")).skins.length, SKINS.length);

    const [worldBefore, worldAfter, skinReference, skinPacked] = await Promise.all([
      validate(source),
      validate(world),
      validate(join(FIXTURES, "skin-pack-good")),
      validate(skins),
    ]);
    assert.deepEqual(newFindings(worldBefore, worldAfter), [], "world");
    assert.deepEqual(newFindings(skinReference, skinPacked), [], "skin pack");
  });
});
