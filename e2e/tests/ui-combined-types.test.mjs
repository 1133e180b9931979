// The combined pack types, and the dynamic world, each composed from the home tiles and filled
// step by step through the interface alone: the world loaded from its folder with the
// world card's Load button and the import dialog, the texture pack loaded and named on its page,
// the skins handed to the skin chooser, the art chosen in the host's dialogs, every step walked
// with the forward arrow until the step bar shows it passed, the archive saved from the package
// screen. Each pack of the archive is checked against its source by the creator tools'
// validator. The dynamic world run is done in French, its texts checked against the catalog.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, existsSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { archive, readJson, readLang } from "../lib/packaging.mjs";
import {
  addArt,
  byId,
  catalog,
  composeAndStart,
  fillSkinPack,
  FIXTURES,
  loadTexturePack,
  loadWorld,
  packageFromScreen,
  stepColours,
  switchLanguage,
  textsOf,
  useUserSession,
  walkSteps,
  writeArtFiles,
} from "../lib/userFlow.mjs";
import { newFindings, validate } from "../lib/validator.mjs";

const SKINS = ["Scout", "Warden"];
const SKIN_PACK = "Night Crew";
const TEXTURE = { name: "Night Glow", description: "Blocks that shine after dark." };

/**
 * Each type: its tiles, its world if any (a dynamic one is a world template whose manifest
 * allows a random seed; it is submitted without its "db" folder, except in a mash-up), whether
 * it has skins and a texture pack, and the steps it walks between the art and package steps.
 */
const TYPES = [
  { type: "dynamic_world", tiles: ["dynamic_world"], world: "dynamic", steps: ["/project/dynamic/"], language: "fr" },
  { type: "world_skin", tiles: ["world", "skin"], world: "world", skins: true, steps: ["/project/skin-pack/", "/project/world/"] },
  {
    type: "dynamic_world_skin",
    tiles: ["skin", "dynamic_world"],
    world: "dynamic",
    skins: true,
    steps: ["/project/skin-pack/", "/project/dynamic/"],
  },
  { type: "texture_skin", tiles: ["texture", "skin"], skins: true, texture: true, steps: ["/project/skin-pack/", "/project/texture-pack/"] },
  { type: "world_texture", tiles: ["world", "texture"], world: "world", texture: true, steps: ["/project/world/", "/project/texture-pack/"] },
  {
    type: "dynamic_world_texture",
    tiles: ["dynamic_world", "texture"],
    world: "dynamic",
    texture: true,
    steps: ["/project/dynamic/", "/project/texture-pack/"],
  },
  {
    type: "mashup",
    tiles: ["mashup"],
    world: "world",
    skins: true,
    texture: true,
    steps: ["/project/skin-pack/", "/project/world/", "/project/texture-pack/"],
  },
];

/** The world template of the fixtures, made a dynamic one when `dynamic`. */
function writeWorld(folder, dynamic) {
  cpSync(join(FIXTURES, "world-template-folder", "aop_mobwt"), folder, { recursive: true });
  if (!dynamic) return;
  execFileSync("chmod", ["-R", "u+w", folder]);
  const manifest = readJson(join(folder, "manifest.json"));
  manifest.header.allow_random_seed = true;
  writeFileSync(join(folder, "manifest.json"), JSON.stringify(manifest, null, 2));
}

for (const row of TYPES) {
  describe(`${row.type} through the interface alone`, () => {
    const session = useUserSession(`ui-${row.type}`, (work) => {
      if (row.world) writeWorld(join(work, "world"), row.world === "dynamic");
      cpSync(join(FIXTURES, "resource-pack-flat"), join(work, "texture"), { recursive: true });
      for (const name of SKINS) copyFileSync(join(FIXTURES, "skin-pack-good", "steve_skin.png"), join(work, `${name}.png`));
      writeArtFiles(work);
    });
    let text = catalog("en");

    it("is composed from its tiles, and every step is filled and passed", async () => {
      const { app, work } = session;
      if (row.language) text = await switchLanguage(app, row.language);
      assert.equal(await composeAndStart(app, row.tiles), "/project/art/");
      assert.equal((await textsOf(app, byId("step-title")))[0], text("project.art"));
      await addArt(app, work, { packIcon: true, panorama: true });

      const seen = await walkSteps(app, {
        "/project/world/": () => loadWorld(app, join(work, "world")),
        "/project/dynamic/": async () => {
          assert.equal((await textsOf(app, byId("step-title")))[0], text("project.dynamicWorld"));
          await loadWorld(app, join(work, "world"));
        },
        "/project/texture-pack/": () => loadTexturePack(app, join(work, "texture"), { ...TEXTURE, icon: join(work, "icon.png") }),
        "/project/skin-pack/": () => fillSkinPack(app, SKIN_PACK, SKINS.map((name) => join(work, `${name}.png`))),
      });
      assert.deepEqual(seen, row.steps);
      // Art, the type's own steps, then the package step, where the user now is.
      const count = row.steps.length + 2;
      const colours = Object.fromEntries(Array.from({ length: count }, (_, i) => [i + 1, i + 1 === count ? "current" : "passed"]));
      assert.deepEqual(await stepColours(app), colours);
      assert.deepEqual(await textsOf(app, byId("package-checks-pass")), [text("pack.checks.allPass")]);
    });

    it("is packaged with every pack, each no worse for the validator than its source", async () => {
      const { app, work } = session;
      const target = join(work, `${row.type}.zip`);
      await packageFromScreen(app, target);
      if (row.language) {
        const [description] = await textsOf(app, byId("package-success-description"));
        const [head, tail] = text("pack.packagedSuccessfullyDescription", { packName: "<name>" }).split("<name>");
        assert.ok(description.startsWith(head) && description.endsWith(tail), description);
      }
      archive.test(target);
      const unpacked = join(work, "unpacked");
      execFileSync("unzip", ["-q", target, "-d", unpacked]);
      const content = join(unpacked, "Content");
      const entries = archive.entries(target);
      for (const art of ["Marketing Art", "Store Art"]) assert.ok(entries.some((e) => e.startsWith(`${art}/`)), `no ${art}/`);

      const checks = [];
      if (row.world) {
        // The world keeps its identity; a dynamic world goes without its "db" folder, but a
        // mash-up keeps it.
        const world = join(content, "world_template");
        const source = join(work, "world");
        assert.equal(readJson(join(world, "manifest.json")).header.uuid, readJson(join(source, "manifest.json")).header.uuid);
        const keepsDb = row.world === "world" || row.type === "mashup";
        assert.equal(existsSync(join(world, "db")), keepsDb, "db folder");
        assert.equal(entries.some((e) => e.split("/").includes("db")), keepsDb, "db entries");
        const reference = join(work, "world-reference");
        cpSync(source, reference, { recursive: true });
        if (!keepsDb) rmSync(join(reference, "db"), { recursive: true });
        checks.push(["world", reference, world]);
      }
      if (row.texture) {
        const folders = readdirSync(join(content, "resource_packs"));
        assert.equal(folders.length, 1, folders.join(", "));
        const texture = join(content, "resource_packs", folders[0]);
        assert.equal(readJson(join(texture, "manifest.json")).header.uuid, readJson(join(work, "texture", "manifest.json")).header.uuid);
        const lang = readLang(join(texture, "texts", "en_US.lang"));
        assert.deepEqual([lang.packName, lang.packDescription], [TEXTURE.name, TEXTURE.description]);
        assert.ok(existsSync(join(texture, "pack_icon.png")), "texture pack icon");
        checks.push(["texture pack", join(work, "texture"), texture]);
      }
      if (row.skins) {
        const skins = join(content, "skin_pack");
        assert.deepEqual(
          readJson(join(skins, "skins.json")).skins.map((skin) => skin.localization_name),
          SKINS,
        );
        const lines = new Map(readLang(join(skins, "texts", "en_US.lang")).translations.map((t) => [t.key, t.value]));
        assert.equal(lines.get(readJson(join(skins, "manifest.json")).header.name), SKIN_PACK);
        checks.push(["skin pack", join(FIXTURES, "skin-pack-good"), skins]);
      }
      const expectedContent = [...(row.world ? ["world_template"] : []), ...(row.texture ? ["resource_packs"] : []), ...(row.skins ? ["skin_pack"] : [])];
      assert.deepEqual(readdirSync(content).sort(), expectedContent.sort());

      const findings = await Promise.all(checks.map(([, before, after]) => Promise.all([validate(before), validate(after)])));
      checks.forEach(([label], i) => assert.deepEqual(newFindings(...findings[i]), [], label));
    });
  });
}
