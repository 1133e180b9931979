// Packaging every pack type in the real app: projects composed and edited through the store,
// worlds and add-ons imported from the fixture packs, the real pack writers, extraction and
// zip commands, and each archive read back with unzip. The archive path is chosen once in the
// native save dialog; later runs get the same answer from a scripted dialog.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { launchApp } from "../lib/app.mjs";
import {
  archive,
  grantArchivePath,
  listFiles,
  PAGE_KIT,
  readJson,
  readLang,
  scriptSaveDialog,
  setSaveAnswer,
  zipFolder,
} from "../lib/packaging.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;

const AUTHORS = ["Larkspan Test Studio"];
const LANGUAGES_JSON = '[\n    "en_US"\n]';
const TOP_LEVEL = ["Content", "Marketing Art", "Store Art"];
/** Working files of a world and a developer's folders that an archive always leaves out. */
const NEVER_ARCHIVED = [
  "world_behavior_pack_history.json",
  "world_resource_pack_history.json",
  "level.dat_old",
  ".mcattributes",
  "README.md",
];

// ----- the fixture packs, as an archive import stores them ----------------------------------

const WORLD_PACKS = { resourcePack: ["resource_packs", "aop_mobwrp"], behaviorPack: ["behavior_packs", "aop_mobwbp"] };
const ADDON_PACKS = { resourcePack: ["resource_packs", "aop_mobsrp"], behaviorPack: ["behavior_packs", "aop_mobsbp"] };

/** Copies the fixtures, zips each pack into the app's data folder and notes what each holds. */
function preparePacks(dataDir) {
  const work = mkdtempSync(join(tmpdir(), "stowmark-packs-"));
  cpSync(join(FIXTURES, "world-template-folder", "aop_mobwt"), join(work, "world"), { recursive: true });
  cpSync(join(FIXTURES, "addon-folder"), join(work, "addon"), { recursive: true });
  // The fixtures are read-only; the copies must be removable afterwards.
  execFileSync("chmod", ["-R", "u+w", work]);
  const store = join(dataDir, "Imports");
  mkdirSync(store, { recursive: true });
  const pack = (folder, zipName, folderName, exclude = []) => {
    const zip = join(store, zipName);
    zipFolder(folder, zip, exclude);
    return {
      zip,
      folderName,
      files: listFiles(folder).filter((file) => !exclude.some((name) => file.startsWith(`${name}/`))),
      texts: [readLang(join(folder, "texts", "en_US.lang"))],
      manifest: readJson(join(folder, "manifest.json")),
    };
  };
  const world = join(work, "world");
  const linked = (root, roles, prefix) =>
    Object.fromEntries(
      Object.entries(roles).map(([role, [side, name]]) => [role, pack(join(root, side, name), `${prefix}-${name}.zip`, name)]),
    );
  const worldIcon = join(store, "world_icon.jpeg");
  cpSync(join(world, "world_icon.jpeg"), worldIcon);
  const packs = {
    world: pack(world, "world.zip", undefined, ["behavior_packs", "resource_packs"]),
    worldPacks: linked(world, WORLD_PACKS, "world"),
    addonPacks: linked(join(work, "addon"), ADDON_PACKS, "addon"),
    worldIcon,
  };
  rmSync(work, { recursive: true, force: true });
  return packs;
}

// ----- the pack types ------------------------------------------------------------------------

const SKY_HEROES = [0, 1, 2, 3, 4, 5].map((i) => ({
  name: `Hero ${i}`,
  model: i % 2 ? "slim" : "default",
  price: i < 2 ? "free" : "paid",
}));
const TWO_SKINS = [
  { name: "Sky Rider", model: "default", price: "free" },
  { name: "Cloud Queen", model: "slim", price: "paid" },
];

/** Where an imported world goes, and whether its "db" folder is submitted. */
const WORLD = { into: "worldPack", db: true };
const DYNAMIC_WORLD = { into: "dynamicWorldPack", db: false };

/**
 * The pack types, composed from the home tiles. `unfinished` holds the names a forced run of
 * the bare composition falls back to: N (arts, skin pack) and the texture pack's folder.
 */
const TYPES = [
  { type: "skin", compose: ["skin"], skins: SKY_HEROES, unfinished: { name: "unfinishedSkinPack" } },
  { type: "world", compose: ["world"], world: WORLD, unfinished: {} },
  { type: "dynamic_world", compose: ["dynamic_world"], world: DYNAMIC_WORLD, unfinished: {} },
  {
    type: "texture",
    compose: ["texture"],
    texture: true,
    unfinished: { name: "unfinishedTexturePack", folder: "unfinishedTexturePack" },
  },
  { type: "add_on", compose: ["add_on"], addon: true, unfinished: {} },
  { type: "world_skin", compose: ["skin", "world"], skins: TWO_SKINS, world: WORLD, unfinished: {} },
  { type: "dynamic_world_skin", compose: ["skin", "dynamic_world"], skins: TWO_SKINS, world: DYNAMIC_WORLD, unfinished: {} },
  {
    type: "texture_skin",
    compose: ["skin", "texture"],
    skins: TWO_SKINS,
    texture: true,
    unfinished: { name: "unfinishedTexture_skinPack", folder: "unfinishedTexturePack" },
  },
  {
    type: "world_texture",
    compose: ["world", "texture"],
    world: WORLD,
    texture: true,
    unfinished: { folder: "unfinishedWorld_texturePack" },
  },
  {
    type: "dynamic_world_texture",
    compose: ["dynamic_world", "texture"],
    world: DYNAMIC_WORLD,
    texture: true,
    unfinished: { folder: "unfinishedDynamic_world_texturePack" },
  },
  // A mash-up names its texture pack folder like itself, and keeps its world's "db" folder
  // even when the world is a dynamic one.
  { type: "mashup", compose: ["mashup"], skins: TWO_SKINS, world: WORLD, texture: true, unfinished: {} },
  {
    type: "mashup",
    label: "mashup with a dynamic world",
    compose: ["skin", "dynamic_world", "texture"],
    skins: TWO_SKINS,
    world: { into: "dynamicWorldPack", db: true },
    texture: true,
    unfinished: {},
  },
];

const text = (packName, packDescription, translations = []) => ({
  packTextLanguage: "en_US.lang",
  packName,
  packDescription,
  translations,
});

const WORLD_TEXT = text("Sky Zoo", "A zoo above the clouds");
const SKIN_PACK_NAME = "Sky Heroes";
const TEXTURE = {
  text: text("Bright Blocks", "Blocks in brighter colours", [{ key: "tile.grass.name", value: "Bright Grass" }]),
  version: [1, 2, 0],
  minEngine: [1, 21, 0],
};
const ADDON_NAMES = {
  behaviorPack: ["Mob Parade", "Mobs that march through your world"],
  resourcePack: ["Mob Parade Resources", "Looks and sounds of the parade"],
};
/** A text renamed in the editor keeps its translations. */
const renamed = (t, packName, packDescription) => ({ ...t, packName, packDescription });

/**
 * What a project of `row` holds once built: the texts of each pack, its skins, whether it has
 * art, and the names the run gives the arts (N) and the texture pack folder.
 */
function projectModel(row, packs, complete) {
  const model = { type: row.type, complete, skins: [], arts: complete };
  if (row.world) {
    const importedWorld = packs.world.texts[0];
    const worldText = complete ? renamed(importedWorld, WORLD_TEXT.packName, WORLD_TEXT.packDescription) : importedWorld;
    model.world = {
      db: row.world.db,
      text: worldText,
      // Renaming the world renames its packs after it; the import's names stay otherwise.
      packTexts: Object.fromEntries(
        Object.entries(packs.worldPacks).map(([role, pack]) => {
          const packName = `${WORLD_TEXT.packName} ${role === "behaviorPack" ? "Behavior" : "Resource"} Pack`;
          return [role, complete ? renamed(pack.texts[0], packName, WORLD_TEXT.packDescription) : pack.texts[0]];
        }),
      ),
    };
    // The fixture's world name is in title case: its identifier form just drops the blanks.
    model.name = worldText.packName.replaceAll(" ", "");
  }
  if (row.addon) {
    model.addon = Object.fromEntries(
      Object.entries(packs.addonPacks).map(([role, pack]) => [
        role,
        complete ? renamed(pack.texts[0], ...ADDON_NAMES[role]) : pack.texts[0],
      ]),
    );
    model.name = complete ? "MobParade" : undefined;
  }
  if (row.skins) {
    model.skinPackName = complete ? SKIN_PACK_NAME : "";
    model.skins = complete ? row.skins : [];
    if (!row.world) model.name = complete ? "SkyHeroes" : row.unfinished.name;
  }
  if (row.texture) {
    // An unfinished texture pack is written with the manifest's own placeholders.
    model.texture = complete ? TEXTURE : { text: text("pack.name", "pack.description"), version: [1, 0, 0] };
    if (!row.world && !row.skins) model.name = complete ? "BrightBlocks" : row.unfinished.name;
    model.textureFolder = row.type === "mashup" ? model.name : complete ? "BrightBlocks" : row.unfinished.folder;
  }
  return model;
}

/** The build plan the page carries out for a model. */
function buildPlan(row, packs, model) {
  const plan = { type: row.type, compose: row.compose };
  if (row.world) plan.imported = { into: row.world.into, packs: { world: packs.world, ...packs.worldPacks } };
  if (row.addon) plan.imported = { into: "addonPack", packs: packs.addonPacks };
  if (!model.complete) return plan;
  const target = row.world?.into === "dynamicWorldPack" ? "DYNAMIC_WORLD" : "WORLD";
  if (row.world) plan.texts = [[target, WORLD_TEXT.packName, WORLD_TEXT.packDescription]];
  if (row.addon) {
    plan.texts = Object.entries(ADDON_NAMES).map(([role, names]) => [
      role === "behaviorPack" ? "ADDON_BEHAVIOR_PACK" : "ADDON_RESOURCE_PACK",
      ...names,
    ]);
  }
  if (row.skins) {
    plan.skinPackName = SKIN_PACK_NAME;
    plan.skins = row.skins;
  }
  if (row.texture) {
    plan.texturePack = { texts: [TEXTURE.text], header: { version: TEXTURE.version, min_engine_version: TEXTURE.minEngine } };
  }
  plan.arts =
    row.type === "skin"
      ? {}
      : {
          screenshots: true,
          packIcon: true,
          panorama: row.type !== "texture",
          textureIcon: !!row.texture,
          worldIcon: row.world ? packs.worldIcon : null,
        };
  return plan;
}

// ----- what the archive must hold ------------------------------------------------------------

const skinFile = (skin) => `${skin.model === "default" ? "custom_" : "customSlim_"}${skin.name.replaceAll(" ", "_")}.png`;
const langLines = (t) => [
  `pack.name=${t.packName}`,
  `pack.description=${t.packDescription}`,
  ...t.translations.map(({ key, value }) => `${key}=${value}`),
];
/** Map and add-on packs end every line of a .lang file; texture packs end without a line feed. */
const mapLang = (t) => langLines(t).map((line) => `${line}\n`).join("");
const textureLang = (t) => langLines(t).join("\n");
const prefixed = (prefix, files) => files.map((file) => prefix + file);
const PACK_FILES = ["manifest.json", "texts/en_US.lang", "texts/languages.json"];
/** A resource or behavior pack: its own files, and the icon, manifest and texts written over them. */
const linkedPack = (prefix, pack) => prefixed(prefix, [...pack.files, ...PACK_FILES, "pack_icon.png"]);

function expectedFiles(model, packs) {
  const files = [];
  const N = model.name;
  if (model.arts) {
    files.push(`Marketing Art/${N}_MarketingKeyArt.jpg`, `Marketing Art/${N}_PartnerArt.jpg`, `Store Art/${N}_Thumbnail_0.jpg`);
    if (model.type !== "skin") {
      for (let i = 0; i < 5; i++) files.push(`Marketing Art/${N}_MarketingScreenshot_${i}.jpg`, `Store Art/${N}_screenshot_${i}.jpg`);
      files.push(`Store Art/${N}_packicon_0.jpg`);
      if (model.type !== "texture") files.push(`Store Art/${N}_panorama.jpg`);
    }
  }
  if (model.skinPackName !== undefined) {
    files.push(...prefixed("Content/skin_pack/", [...model.skins.map(skinFile), "skins.json", ...PACK_FILES]));
  }
  if (model.texture) {
    const icon = model.arts ? ["pack_icon.png"] : [];
    files.push(...prefixed(`Content/resource_packs/${model.textureFolder}/`, [...PACK_FILES, ...icon]));
  }
  if (model.world) {
    const template = "Content/world_template/";
    const written = ["levelname.txt", "world_icon.jpeg", "world_behavior_packs.json", "world_resource_packs.json"];
    const worldFiles = [
      ...prefixed(template, [...packs.world.files, ...PACK_FILES, ...written]),
      ...Object.entries(WORLD_PACKS).flatMap(([role, [side, name]]) =>
        linkedPack(`${template}${side}/${name}/`, packs.worldPacks[role]),
      ),
    ];
    files.push(...worldFiles.filter((file) => model.world.db || !file.split("/").includes("db")));
  }
  if (model.addon) {
    files.push(
      ...Object.entries(ADDON_PACKS).flatMap(([role, [side, name]]) => linkedPack(`Content/${side}/${name}/`, packs.addonPacks[role])),
    );
  }
  return [...new Set(files)].filter((file) => !NEVER_ARCHIVED.includes(file.slice(file.lastIndexOf("/") + 1))).sort();
}

const asJson = (value) => JSON.stringify(value, null, 4);

/** Checks the generated files whose bytes follow from what the project holds. */
function checkGeneratedFiles(zip, model, packs, run) {
  const read = (entry) => archive.text(zip, entry);
  const exact = (entry, expected) => assert.equal(read(entry), expected, entry);
  /** Same content as `expected`, written as 4-space indented JSON. */
  const json = (entry, expected) => {
    const written = read(entry);
    assert.deepEqual(JSON.parse(written), expected, entry);
    assert.equal(written, asJson(JSON.parse(written)), `${entry} is not indented by 4 spaces`);
  };
  const N = model.name;

  if (model.skinPackName !== undefined) {
    const folder = "Content/skin_pack/";
    const loc = (skin) => skin.name.replaceAll(" ", "_");
    exact(
      `${folder}skins.json`,
      asJson({
        skins: model.skins.map((skin) => ({
          localization_name: loc(skin),
          geometry: skin.model === "default" ? "geometry.humanoid.custom" : "geometry.humanoid.customSlim",
          texture: skinFile(skin),
          type: skin.price,
        })),
        serialize_name: N,
        localization_name: N,
      }),
    );
    const skinLines = [`skinpack.${N}=${model.skinPackName}`, ...model.skins.map((skin) => `skin.${N}.${loc(skin)}=${skin.name}`)];
    exact(`${folder}texts/en_US.lang`, skinLines.map((line) => `${line}\n`).join(""));
    exact(`${folder}texts/languages.json`, LANGUAGES_JSON);
    exact(
      `${folder}manifest.json`,
      asJson({
        header: { name: `skinpack.${N}`, uuid: run.skinPack.header, version: [1, 0, 0] },
        modules: [{ version: [1, 0, 0], type: "skin_pack", uuid: run.skinPack.module }],
        format_version: 1,
        metadata: { authors: AUTHORS },
      }),
    );
    if (model.skins.length) {
      // Textures are written cleaned: what the player model never shows is transparent.
      const png = PNG.sync.read(archive.bytes(zip, folder + skinFile(model.skins[0])));
      const alpha = (x, y) => png.data[(y * png.width + x) * 4 + 3];
      assert.deepEqual([png.width, png.height, alpha(0, 0), alpha(8, 8)], [64, 64, 0, 255], "skin texture");
    }
  }

  if (model.texture) {
    const folder = `Content/resource_packs/${model.textureFolder}/`;
    exact(`${folder}texts/en_US.lang`, textureLang(model.texture.text));
    exact(`${folder}texts/languages.json`, LANGUAGES_JSON);
    json(`${folder}manifest.json`, {
      header: {
        name: "pack.name",
        uuid: run.texturePack.header,
        version: model.texture.version,
        description: "pack.description",
        ...(model.texture.minEngine ? { min_engine_version: model.texture.minEngine } : {}),
      },
      modules: [{ version: [1, 0, 0], type: "resources", uuid: run.texturePack.module }],
      format_version: 2,
      dependencies: [],
      metadata: { authors: AUTHORS },
    });
  }

  if (model.world) {
    const template = "Content/world_template/";
    // The imported manifest has its identifiers and versions already: it is written as it is.
    exact(`${template}manifest.json`, asJson(packs.world.manifest));
    exact(`${template}texts/en_US.lang`, mapLang(model.world.text));
    exact(`${template}texts/languages.json`, LANGUAGES_JSON);
    exact(`${template}levelname.txt`, model.world.text.packName);
    assert.ok(archive.bytes(zip, `${template}world_icon.jpeg`).equals(readFileSync(packs.worldIcon)), "world_icon.jpeg");
    for (const [role, [side, name]] of Object.entries(WORLD_PACKS)) {
      const manifest = packs.worldPacks[role].manifest;
      exact(`${template}world_${side}.json`, asJson([{ version: manifest.header.version, pack_id: manifest.header.uuid }]));
      exact(`${template}${side}/${name}/texts/en_US.lang`, mapLang(model.world.packTexts[role]));
      json(`${template}${side}/${name}/manifest.json`, { ...manifest, metadata: { ...manifest.metadata, authors: AUTHORS } });
    }
  }

  if (model.addon) {
    for (const [role, [side, name]] of Object.entries(ADDON_PACKS)) {
      const folder = `Content/${side}/${name}/`;
      const { header, modules, dependencies, format_version } = packs.addonPacks[role].manifest;
      exact(`${folder}texts/en_US.lang`, mapLang(model.addon[role]));
      const metadata = { authors: AUTHORS, product_type: "addon" };
      json(`${folder}manifest.json`, { format_version, header, modules, dependencies, metadata });
    }
  }
}

/** Every manifest's identifiers: header and modules, by entry. */
function identifiers(zip) {
  return Object.fromEntries(
    archive
      .entries(zip)
      .filter((entry) => entry.endsWith("/manifest.json"))
      .map((entry) => {
        const manifest = JSON.parse(archive.text(zip, entry));
        return [entry, [manifest.header.uuid, ...manifest.modules.map((module) => module.uuid)]];
      }),
  );
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

// ----- the runs ------------------------------------------------------------------------------

describe("packaging each pack type", () => {
  let app;
  let packs;
  let target;
  let results;

  before(async () => {
    app = await launchApp();
    await app.open("/");
    await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
    results = mkdtempSync(join(tmpdir(), "stowmark-archives-"));
    target = join(results, "Submission.zip");
    await grantArchivePath(app, target);
    await scriptSaveDialog(app);
    packs = preparePacks(app.dataDir);
    await app.execute("window.__stowmarkTest.store.useAppStore.getState().changeProjectAuthors(arguments[0])", AUTHORS);
  });
  after(async () => {
    await app?.close();
    for (const folder of [results, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const build = (plan) => app.executeAsync(`${PAGE_KIT} return await buildProject(arguments[0]);`, plan);

  /** One run; a written archive is moved to `name` for reading. */
  async function packageRun(force, name) {
    assert.ok(!existsSync(target), "an archive of an earlier run is still in place");
    await setSaveAnswer(app, target);
    const run = await app.executeAsync(`${PAGE_KIT} return await packageNow(arguments[0]);`, force);
    run.zip = existsSync(target) ? join(results, name) : null;
    if (run.zip) renameSync(target, run.zip);
    return run;
  }

  const describeRun = (run) => JSON.stringify({ packagingError: run.packagingError, errors: run.errors }, null, 1);

  /** The archive's files are exactly `expected`; answers them. */
  function checkFiles(zip, expected) {
    archive.test(zip);
    const files = archive.entries(zip).filter((entry) => !entry.endsWith("/")).sort();
    const missing = expected.filter((file) => !files.includes(file));
    const unexpected = files.filter((file) => !expected.includes(file));
    assert.deepEqual({ missing, unexpected }, { missing: [], unexpected: [] });
    return files;
  }

  /** The submission's three folders and nothing else at the top, holding exactly `expected`. */
  function checkLayout(zip, expected) {
    const top = new Set(archive.entries(zip).map((entry) => entry.split("/")[0]));
    assert.deepEqual([...top].sort(), TOP_LEVEL);
    return checkFiles(zip, expected);
  }

  /** A later run kept every manifest's identifiers. */
  function checkSameIdentifiers(firstZip, laterZip) {
    const ids = identifiers(firstZip);
    assert.ok(Object.values(ids).flat().every((id) => UUID.test(id)), JSON.stringify(ids));
    assert.deepEqual(identifiers(laterZip), ids);
  }

  for (const row of TYPES) {
    const label = row.label ?? row.type;
    const zipName = (run) => `${label.replaceAll(" ", "-")}-${run}.zip`;

    it(`${label}: a complete project is packaged unforced, then again forced with the same identifiers`, async () => {
      const model = projectModel(row, packs, true);
      await build(buildPlan(row, packs, model));

      const first = await packageRun(false, zipName("complete"));
      assert.ok(first.zip, `no archive was written: ${describeRun(first)}`);
      assert.deepEqual([first.packagingError, first.outputZipFile], [false, target], describeRun(first));
      const files = checkLayout(first.zip, expectedFiles(model, packs));
      checkGeneratedFiles(first.zip, model, packs, first);
      if (model.world) {
        assert.equal(files.some((file) => file.startsWith("Content/world_template/db/")), model.world.db, "db folder");
      }

      const second = await packageRun(true, zipName("complete-again"));
      assert.ok(second.zip, `no archive was written: ${describeRun(second)}`);
      assert.equal(second.packagingError, false, describeRun(second));
      checkLayout(second.zip, expectedFiles(model, packs));
      checkSameIdentifiers(first.zip, second.zip);
    });

    it(`${label}: an unfinished project is refused unforced, and saved forced alike twice`, async () => {
      const model = projectModel(row, packs, false);
      await build(buildPlan(row, packs, model));

      const refused = await packageRun(false, zipName("refused"));
      assert.equal(refused.zip, null, "an unfinished project was packaged unforced");
      assert.deepEqual([refused.packagingError, refused.saveAsked], [true, 0]);

      const runs = [await packageRun(true, zipName("unfinished")), await packageRun(true, zipName("unfinished-again"))];
      for (const run of runs) {
        assert.ok(run.zip, `no archive was written: ${describeRun(run)}`);
        assert.equal(run.outputZipFile, target);
        // Art folders left empty may be missing; nothing else may be at the top.
        const entries = archive.entries(run.zip);
        assert.ok(entries.every((entry) => TOP_LEVEL.includes(entry.split("/")[0])), entries.join("\n"));
        checkFiles(run.zip, expectedFiles(model, packs));
        checkGeneratedFiles(run.zip, model, packs, run);
      }
      checkSameIdentifiers(runs[0].zip, runs[1].zip);
    });
  }

  it("a cancelled save dialog leaves the art folders removed and no archive", async () => {
    const row = TYPES[0];
    const uuid = await build(buildPlan(row, packs, projectModel(row, packs, true)));
    const out = join(app.dataDir, "Projects", uuid, "out");
    assert.ok((await packageRun(false, "before-cancel.zip")).zip);
    assert.ok(existsSync(join(out, "Marketing Art")) && existsSync(join(out, "Store Art")));

    await setSaveAnswer(app, null);
    const cancelled = await app.executeAsync(`${PAGE_KIT} return await packageNow(false);`);
    assert.equal(cancelled.saveAsked, 1);
    assert.ok(!existsSync(target), "an archive was written after a cancelled dialog");
    assert.deepEqual([existsSync(join(out, "Marketing Art")), existsSync(join(out, "Store Art"))], [false, false]);
    assert.ok(existsSync(join(out, "Content", "skin_pack", "manifest.json")), "the pack content was removed");
  });
});
