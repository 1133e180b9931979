// A texture pack and an add-on brought in and submitted the way a person does it, through the
// interface alone: each pack's folder chosen in the import dialog, the art each type needs chosen
// in the host's file dialogs, the steps walked with the forward arrow, the archive saved from the
// package screen, and a new project started from the success view before the next. Each archive's
// packs keep their identity and files, and the creator tools' validator finds nothing in them
// that it did not find in the source.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { archive, listFiles, readJson, readLang } from "../lib/packaging.mjs";
import {
  addArt,
  byId,
  FIXTURES,
  importThroughDialog,
  packageFromScreen,
  retype,
  stepColours,
  stepForward,
  useUserSession,
  writeArtFiles,
} from "../lib/userFlow.mjs";
import { newFindings, validate } from "../lib/validator.mjs";

/** Files packaging writes anew from the project record, and the icons it renders from the art. */
const WRITTEN = /(^|\/)(manifest\.json|texts\/languages\.json|texts\/[a-z]{2}_[A-Z]{2}\.lang|pack_icon\.png)$/;

/**
 * Each type: the fixture folder imported, the art it needs besides key and partner art, and
 * where each pack folder of the source lands under Content/ (`packs`: source folder to
 * archive folder).
 */
const TYPES = [
  {
    label: "texture pack",
    fixture: "resource-pack-flat",
    art: { panorama: false, packIcon: true },
    packs: { "": "resource_packs/resource-pack-flat" },
    steps: 3,
    // The pack has no texts of its own: its name and description are typed on its page.
    forms: {
      "/project/texture-pack/": [
        [`${byId("texture-pack-card")} input`, "Particle Garden"],
        [`${byId("texture-pack-card")} textarea`, "Sparks and petals for every biome."],
      ],
    },
    // Nor an icon: the texture pack's icon is loaded on its page.
    icons: { "/project/texture-pack/": [["#pack-icon-textureIcon", "icon.png", byId("textureIcon-delete")]] },
    lang: { "resource_packs/resource-pack-flat": ["Particle Garden", "Sparks and petals for every biome."] },
  },
  {
    label: "add-on",
    fixture: "addon-folder",
    // Its own art, in "art/Marketing Art/" and "art/Store Art/" beside the pack folders, comes
    // with it: nothing is chosen on the art step.
    art: null,
    importedScreenshots: 6,
    packs: { "behavior_packs/aop_mobsbp": "behavior_packs/aop_mobsbp", "resource_packs/aop_mobsrp": "resource_packs/aop_mobsrp" },
    steps: 3,
  },
];

describe("texture pack and add-on through the interface alone", () => {
  const session = useUserSession("ui-packs", (work) => {
    for (const { fixture } of TYPES) cpSync(join(FIXTURES, fixture), join(work, fixture), { recursive: true });
    writeArtFiles(work);
  });

  /** "Start New Project" on the success view: back on the home page with no type chosen. */
  async function startNewProject() {
    const { app } = session;
    await app.click(byId("package-start-new"));
    await app.waitFor("return location.pathname === '/' && document.querySelector(arguments[0])?.disabled === true;", { timeout: 15000 }, byId("home-start"));
  }

  for (const [index, type] of TYPES.entries()) {
    it(`${type.label}: imported, given its art, walked step by step, packaged and validated`, async () => {
      if (index > 0) await startNewProject();
      const { app, work } = session;
      const source = join(work, type.fixture);
      await importThroughDialog(app, byId("home-import"), source, { folder: true });
      await app.waitFor("return location.pathname.startsWith('/project/art')", { timeout: 20000 });

      if (type.art) {
        await addArt(app, work, { packIcon: !!type.art.packIcon, panorama: !!type.art.panorama });
      } else {
        await app.waitFor(
          `return !!document.querySelector(arguments[0]) && document.querySelectorAll("[data-testid^='screenshot-card-']").length === arguments[1];`,
          { timeout: 30000 },
          byId("art-image-keyArt"),
          type.importedScreenshots,
        );
      }
      for (let route = await stepForward(app); route !== "/project/package/"; route = await stepForward(app)) {
        for (const [css, text] of type.forms?.[route] ?? []) await retype(app, css, text);
        for (const [input, file, shown] of type.icons?.[route] ?? []) {
          await app.type(input, join(work, file));
          await app.waitFor("return !!document.querySelector(arguments[0]);", { timeout: 15000 }, shown);
        }
      }
      const expectedColours = { [type.steps]: "current" };
      for (let step = 1; step < type.steps; step++) expectedColours[step] = "passed";
      assert.deepEqual(await stepColours(app), expectedColours);

      const target = join(work, `${type.fixture}.zip`);
      await packageFromScreen(app, target);
      archive.test(target);
      const unpacked = join(work, `${type.fixture}-unpacked`);
      execFileSync("unzip", ["-q", target, "-d", unpacked]);
      const entries = archive.entries(target);
      for (const art of ["Marketing Art", "Store Art"]) assert.ok(entries.some((e) => e.startsWith(`${art}/`)), `no ${art}/`);
      if (type.importedScreenshots) {
        const shots = entries.filter((e) => /^Marketing Art\/[^/]+_MarketingScreenshot_\d+\.jpg$/.test(e));
        assert.equal(shots.length, type.importedScreenshots, entries.join("\n"));
      }

      for (const [from, to] of Object.entries(type.packs)) {
        const [was, now] = [join(source, from), join(unpacked, "Content", to)];
        const kept = (folder) => listFiles(folder).filter((file) => !WRITTEN.test(file));
        assert.deepEqual(kept(now), kept(was), `${to}: files`);
        for (const file of kept(was)) assert.ok(readFileSync(join(now, file)).equals(readFileSync(join(was, file))), `${to}/${file} changed`);
        const [wasManifest, nowManifest] = [readJson(join(was, "manifest.json")), readJson(join(now, "manifest.json"))];
        assert.equal(nowManifest.header.uuid, wasManifest.header.uuid, `${to}: header uuid`);
        assert.deepEqual(nowManifest.header.version, wasManifest.header.version, `${to}: version`);
        assert.deepEqual(nowManifest.dependencies ?? [], wasManifest.dependencies ?? [], `${to}: dependencies`);
        if (type.lang?.[to]) {
          const text = readLang(join(now, "texts", "en_US.lang"));
          assert.deepEqual([text.packName, text.packDescription], type.lang[to], `${to}: texts`);
        }
        const [sourceFindings, packagedFindings] = await Promise.all([validate(was), validate(now)]);
        assert.deepEqual(newFindings(sourceFindings, packagedFindings), [], `${to}: what the validator finds new`);
      }
      assert.deepEqual(
        readdirSync(join(unpacked, "Content")).sort(),
        [...new Set(Object.values(type.packs).map((to) => to.split("/")[0]))].sort(),
      );
    });
  }
});
