// An unfinished skin pack, in Spanish, through the interface alone: refused by the checks with
// the first failure shown and the step bar's colours, saved through "Save Unfinished Package",
// the app closed and started again on the same data folder, the saved package imported through
// the import dialog, completed and packaged, with nothing of the first session lost. Every text
// read on screen is the Spanish catalog's.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { ARTIFACTS, launchApp } from "../lib/app.mjs";
import { pictureColours, sameColour, waitForToast } from "../lib/art.mjs";
import { archive } from "../lib/packaging.mjs";
import {
  addArt,
  answerSaveDialog,
  byId,
  catalog,
  fillSkinPack,
  FIXTURES,
  importSkins,
  importThroughDialog,
  listedSkins,
  openHome,
  packageFromScreen,
  snapshot,
  stepColours,
  stepForward,
  switchLanguage,
  textsOf,
  useUserSession,
  walkSteps,
  writeArtFiles,
} from "../lib/userFlow.mjs";

const FIRST = ["Pirata", "Vaquero", "Marinera"];
const MORE = ["Bombera", "Payaso", "Robot"];
const PACK = "Heroes del Puerto";
const es = catalog("es");

describe("an unfinished skin pack, saved, reopened after a restart and completed, in Spanish", () => {
  const session = useUserSession("ui-unfinished", (work) => {
    for (const name of [...FIRST, ...MORE]) copyFileSync(join(FIXTURES, "skin-pack-good", "steve_skin.png"), join(work, `${name}.png`));
    writeArtFiles(work);
  });
  const unfinished = () => join(session.work, "Sin terminar.zip");

  it("is refused by the checks with its first failure, and the step bar shows the failing step", async () => {
    const { app, work } = session;
    await switchLanguage(app, "es");
    assert.deepEqual(await textsOf(app, byId("home-start")), [es("home.selectPackTypeToBegin")]);
    await app.click(byId("tile-skin"));
    await app.waitFor("return document.querySelector(arguments[0]).textContent.trim() === arguments[1];", {}, byId("home-start"), es("home.start"));
    await app.click(byId("home-start"));
    await app.waitFor("return location.pathname === '/project/art/';", { timeout: 10000 });
    assert.deepEqual(await textsOf(app, byId("step-title")), [es("project.art")]);
    await addArt(app, work, { screenshots: false });
    await walkSteps(app, {
      "/project/skin-pack/": async () => {
        assert.deepEqual(await textsOf(app, byId("step-title")), [es("project.skinPack")]);
        await fillSkinPack(app, PACK, FIRST.map((name) => join(work, `${name}.png`)));
      },
    });
    // Three skins are too few for a skin pack: the skin step is behind and failing.
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "failed", 3: "current" });
    const message = es("pack.errors.skinPackNeedsMoreSkins");
    assert.deepEqual(await textsOf(app, byId("package-check-message")), [message]);
    await snapshot(app, join(ARTIFACTS, "ui-unfinished-checks-es.png"));

    // The run stops at that check with its toast; the error view goes back to idle after 3 s.
    await app.click(byId("package-start"));
    await waitForToast(app, message);
    const view = () => app.execute("return document.querySelector(arguments[0]).dataset.view;", byId("package-page"));
    assert.equal(await view(), "error");
    await app.waitFor("return document.querySelector(arguments[0]).dataset.view === 'idle';", { timeout: 10000 }, byId("package-page"));
  });

  it("is saved through Save Unfinished Package all the same", async () => {
    const { app } = session;
    await app.click(byId("menu-file"));
    assert.deepEqual(await textsOf(app, byId("menu-item-save-unfinished")), [es("windowBar.files.saveUnfinishedPackage")]);
    await app.click(byId("menu-item-save-unfinished"));
    await answerSaveDialog(unfinished());
    await waitForToast(app, es("pack.packagedSuccessfully"), 60000);
    assert.ok(existsSync(unfinished()));
    archive.test(unfinished());
    const entries = archive.entries(unfinished());
    const skins = entries.filter((entry) => /^Content\/skin_pack\/custom\w*\.png$/.test(entry));
    assert.equal(skins.length, FIRST.length, entries.join("\n"));
  });

  it("after a restart on the same data folder, is imported again with everything it held", async () => {
    const dataDir = session.app.dataHome;
    await session.app.close();
    session.app = await launchApp({ dataDir });
    const { app, work } = session;
    await openHome(app);
    // The language chosen before the restart is kept.
    assert.deepEqual(await textsOf(app, byId("menu-file")), [es("windowBar.files.file")]);

    // Start from no project, then bring the saved package back.
    await app.click(byId("menu-file"));
    await app.click(byId("menu-item-reset-project"));
    if (await app.execute("return !!document.querySelector(arguments[0]);", byId("delete-project-continue"))) {
      await app.click(byId("delete-project-continue"));
    }
    await app.waitFor("return location.pathname === '/' && document.querySelector(arguments[0])?.disabled === true;", { timeout: 15000 }, byId("home-start"));
    await importThroughDialog(app, byId("home-import"), unfinished());
    await app.waitFor("return location.pathname.startsWith('/project/art')", { timeout: 20000 });

    // The art came back: key and partner art as they were chosen.
    await app.waitFor("return !!document.querySelector(arguments[0]);", { timeout: 20000 }, byId("art-image-keyArt"));
    const [key, partner] = await pictureColours(app, [
      await app.execute("return document.querySelector(arguments[0]).src;", byId("art-image-keyArt")),
      await app.execute("return document.querySelector(arguments[0]).src;", byId("art-image-partnerArt")),
    ]);
    assert.ok(sameColour(key.colour, [230, 120, 30]), `key art ${JSON.stringify(key)}`);
    assert.ok(sameColour(partner.colour, [30, 120, 230]), `partner art ${JSON.stringify(partner)}`);

    // The skin pack came back with its name and its skins in their order.
    assert.equal(await stepForward(app), "/project/skin-pack/");
    assert.equal(await app.execute("return document.querySelector(arguments[0]).value;", byId("skin-pack-name")), PACK);
    assert.deepEqual(await listedSkins(app), FIRST);
    await snapshot(app, join(ARTIFACTS, "ui-reimported-skins-es.png"));

    // Completed: three more skins, then packaged.
    await importSkins(app, MORE.map((name) => join(work, `${name}.png`)), FIRST.length + MORE.length);
    assert.equal(await stepForward(app), "/project/package/");
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "passed", 3: "current" });
    assert.deepEqual(await textsOf(app, byId("package-checks-pass")), [es("pack.checks.allPass")]);

    const target = join(work, "Terminado.zip");
    await packageFromScreen(app, target);
    const entries = archive.entries(target);
    const skinsJson = JSON.parse(archive.text(target, "Content/skin_pack/skins.json"));
    assert.deepEqual(
      skinsJson.skins.map((skin) => skin.localization_name),
      [...FIRST, ...MORE],
    );
    const lang = archive.text(target, "Content/skin_pack/texts/en_US.lang");
    assert.ok(lang.includes(`=${PACK}`), lang);
    for (const art of ["MarketingKeyArt", "PartnerArt"]) assert.ok(entries.some((e) => e.startsWith("Marketing Art/") && e.includes(art)), art);
  });
});
