// Import in the real app: every fixture archive and folder chosen in the native open dialog (its
// path typed, as a person would), imported into a fresh project and checked in the project
// record, in the project's "out" folder and in the pack archives stored under "packs/". The
// imported worlds, add-ons and skin packs are then packaged twice in a row and read back, each
// submission archive is imported again and must give the same project, and sources that hold
// no pack or carry hostile entry names are refused or kept inside the project.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  cpSync,
  existsSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launchApp } from "../lib/app.mjs";
import {
  archive,
  dialogWindow,
  grantArchivePath,
  listFiles,
  PAGE_KIT,
  scriptSaveDialog,
  setSaveAnswer,
  typeIntoChooser,
} from "../lib/packaging.mjs";

const FIXTURES = new URL("../../testdata/fixtures", import.meta.url).pathname;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const NOT_VALID_PACK = "The imported File is not a valid Pack";
/** Working files of a world, and a developer's, that a folder copy and a submission archive leave out. */
const WORKING_FILES = [
  "level.dat_old",
  "world_behavior_pack_history.json",
  "world_resource_pack_history.json",
  ".mcattributes",
  "README.md",
];
/** What packaging writes into every world, behavior and resource pack from the project record. */
const PACK_FILES = ["manifest.json", "texts/languages.json"];
const KINDS = ["isWorldPack", "isDynamicWorldPack", "isAddonPack", "isSkinPack", "isTexturePack", "isResourcePack"];
const TOP_LEVEL = ["Content", "Marketing Art", "Store Art"];

const inWorld = (file) => `Content/world_template/${file}`;
const baseName = (file) => file.slice(file.lastIndexOf("/") + 1);

// ----- the sources ---------------------------------------------------------------------------

/**
 * Each import: the source (a fixture, or one made in `prepareSources`), the target the import
 * modal is opened with, and what the import must give. `kinds` are the analysis flags that are
 * set (the others are clear); `parts` the project's components and their packs; `names` each
 * pack's manifest name and, where the source names it, its text's name; `content` maps a file of
 * the source to where it lands under "out/" (null: not checked); `packs` the pack archives an
 * archive import stores, each the entries below `folder` without the `excluded` ones; `icons`
 * the art entries loaded from "out/" afterwards. `refused` sources hold no pack the import knows.
 */
const IMPORTS = [
  {
    label: "world export with packs folders",
    source: "archives/2000world.mcworld",
    target: "WORLD",
    // Its empty "resource_packs/" folder entry reads as a resource pack layout.
    kinds: ["isWorldPack", "isResourcePack"],
    packType: "world",
    parts: { worldPack: ["world"] },
    // No manifest and no texts: a default manifest, and the file's name as the world's name.
    names: { "worldPack.world": ["pack.name", "2000world"] },
    content: inWorld,
    packs: { world: { folder: "", excluded: ["behavior_packs/", "resource_packs/"] } },
    icons: ["worldIcon"],
    progress: true,
    packaged: "world",
  },
  {
    label: "world export",
    source: "archives/SampleParkourWorld.mcworld",
    target: "WORLD",
    kinds: ["isWorldPack"],
    packType: "world",
    parts: { worldPack: ["world"] },
    names: { "worldPack.world": ["pack.name", "SampleParkourWorld"] },
    content: inWorld,
    packs: { world: { folder: "", excluded: ["behavior_packs/", "resource_packs/"] } },
    icons: ["worldIcon"],
  },
  {
    label: "add-on archive with its two pack folders at the root",
    source: "archives/mclive2022.mcaddon",
    target: "ADDON",
    kinds: ["isAddonPack", "isResourcePack"],
    packType: "add_on",
    parts: { addonPack: ["behaviorPack", "resourcePack"] },
    names: { "addonPack.behaviorPack": ["Minecraft Live"], "addonPack.resourcePack": ["Minecraft Live"] },
    content: (file) => `Content/${file.startsWith("MCLive2022BP/") ? "behavior_packs" : "resource_packs"}/${file}`,
    packs: { behaviorPack: { folder: "MCLive2022BP" }, resourcePack: { folder: "MCLive2022RP" } },
    icons: ["behaviorPackIcon", "resourcePackIcon"],
    packaged: "addon",
  },
  // The analysis knows a skin pack only in the submission layout ("Content/skin_pack/").
  { label: "skin pack archive with its files at the root", source: "archives/skins.mcpack", target: "SKIN", refused: true },
  {
    label: "resource pack archive with its manifest at the root",
    source: "archives/ParticlesExamples1.19.mcpack",
    target: "TEXTURE",
    kinds: ["isTexturePack", "isResourcePack"],
    packType: "texture",
    parts: { texturePack: true },
    names: { texturePack: ["Particle System Examples 1.19"] },
    // A flat pack goes into a folder named after the archive, extension included.
    content: (file) => `Content/resource_packs/ParticlesExamples1.19.mcpack/${file}`,
    packs: { resourcePack: { folder: "" } },
    icons: [],
  },
  {
    label: "add-on folder",
    source: "addon-folder",
    folder: true,
    target: "ADDON",
    kinds: ["isAddonPack", "isResourcePack"],
    packType: "add_on",
    parts: { addonPack: ["behaviorPack", "resourcePack"] },
    names: {
      "addonPack.behaviorPack": ["pack.name", "Add-on Pack More Mobs Behaviors"],
      "addonPack.resourcePack": ["pack.name", "Add-on Pack More Mobs Resources"],
    },
    // Its art lies in a folder of its own ("art/"), outside the submission layout.
    content: (file) => (file.startsWith("art/") ? null : `Content/${file}`),
    packs: {},
    icons: ["behaviorPackIcon", "resourcePackIcon"],
  },
  {
    label: "world template folder with its packs",
    source: "world-template-folder/aop_mobwt",
    folder: true,
    target: "WORLD",
    kinds: ["isWorldPack", "isResourcePack"],
    packType: "world",
    parts: { worldPack: ["behaviorPack", "resourcePack", "world"] },
    names: {
      "worldPack.world": ["pack.name", "More Mob World Zoo"],
      "worldPack.behaviorPack": ["pack.name", "More Mob World Behaviors"],
      "worldPack.resourcePack": ["pack.name", "More Mob World Resources"],
    },
    content: inWorld,
    packs: {},
    icons: ["worldIcon", "behaviorPackIcon", "resourcePackIcon"],
    packaged: "world",
  },
  { label: "skin pack folder with its files at the root", source: "skin-pack-good", folder: true, target: "SKIN", refused: true },
  {
    label: "resource pack folder with its manifest at the root",
    source: "resource-pack-flat",
    folder: true,
    target: "TEXTURE",
    kinds: ["isTexturePack", "isResourcePack"],
    packType: "texture",
    parts: { texturePack: true },
    names: { texturePack: ["Resource Pack Only Test"] },
    content: (file) => `Content/resource_packs/resource-pack-flat/${file}`,
    packs: {},
    icons: [],
  },
  {
    label: "skin pack in a submission archive",
    source: "skin-submission.zip",
    made: true,
    target: "SKIN",
    kinds: ["isSkinPack"],
    packType: "skin",
    parts: { skinPack: true },
    names: { skinPack: ["Sample Skin Pack", "Sample Skin Pack"] },
    content: (file) => file,
    packs: {},
    icons: [],
    skins: [
      { name: "Test Skin 1 (Steve Model)", file_name: "steve_skin.png", model: "default", price: "free", loaded: true },
      { name: "Test Skin 2 (Alex Model)", file_name: "alex_skin.png", model: "slim", price: "paid", loaded: true },
    ],
    packaged: "skin",
  },
];

/** Entry names of a hostile archive that climb out of any folder they are written into. */
const HOSTILE_ENTRIES = ["../evil.txt", "db/../../evil-db.txt", `${"../".repeat(16)}evil-deep.txt`];

/** Copies the fixtures (read-only) and makes the sources of the other imports. */
function prepareSources() {
  const folder = mkdtempSync(join(tmpdir(), "stowmark-import-sources-"));
  for (const row of IMPORTS.filter((r) => !r.made)) {
    cpSync(join(FIXTURES, row.source), join(folder, baseName(row.source)), { recursive: true });
  }
  execFileSync("chmod", ["-R", "u+w", folder]);

  // Entries in name order: the skins are named from the first text the archive lists (en_US).
  const skin = join(folder, "skin-submission");
  cpSync(join(folder, "skin-pack-good"), join(skin, "Content", "skin_pack"), { recursive: true });
  execFileSync("zip", ["-q", "-X", "-D", join(folder, "skin-submission.zip"), ...listFiles(skin)], { cwd: skin });

  writeFileSync(join(folder, "notes.zip"), "Shopping list: not an archive at all.\n");

  // A world export with the hostile entries after its own files.
  const script = `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("levelname.txt", "Hostile World")
    z.writestr("level.dat", bytes(range(256)))
    z.writestr("db/CURRENT", "MANIFEST-000001\\n")
    for name in sys.argv[2:]:
        z.writestr(name, "escaped\\n")
`;
  execFileSync("python3", ["-c", script, join(folder, "hostile.mcworld"), ...HOSTILE_ENTRIES]);
  return folder;
}

/**
 * Where the import puts a file of the source under "out/", or null: an archive is extracted
 * whole, a folder copy leaves the working files out.
 */
function placedAt(row, file) {
  if (row.folder && WORKING_FILES.includes(baseName(file))) return null;
  return row.content(file);
}

/** The source's files, "/"-separated, and a reader of their bytes. */
function sourceFiles(path, isFolder) {
  if (isFolder) return { files: listFiles(path), bytes: (file) => readFileSync(join(path, file)) };
  return { files: archive.entries(path).filter((entry) => !entry.endsWith("/")), bytes: (file) => archive.bytes(path, file) };
}

const slug = (label) => label.replace(/[^a-z0-9]+/gi, "-").toLowerCase();

// ----- page helpers --------------------------------------------------------------------------

const IMPORT_KIT = `
const { store } = window.__stowmarkTest;
const app = () => store.useAppStore.getState();

/** The parts of a pack record an import fills. */
const record = (r) => r && {
  manifest: r.manifest,
  texts: r.texts,
  folderName: r.folderName ?? null,
  importType: r.importType,
  packArchivePath: r.packArchivePath ?? null,
};
const container = (c) => c && Object.fromEntries(Object.entries(c).filter(([, r]) => r).map(([role, r]) => [role, record(r)]));

/** What the tests read of the current project. */
const summary = () => {
  const p = app().project;
  if (!p) return null;
  const skin = p.skinPack;
  return {
    uuid: p.uuid,
    packType: p.packType,
    creationType: p.creationType,
    kinds: Object.fromEntries(${JSON.stringify(KINDS)}.map((k) => [k, !!p.packAnalysis?.[k]])),
    components: {
      worldPack: container(p.worldPack),
      dynamicWorldPack: container(p.dynamicWorldPack),
      addonPack: container(p.addonPack),
      texturePack: record(p.texturePack),
      skinPack: skin && {
        manifest: skin.manifest,
        texts: skin.texts,
        skinsJSON: skin.skinsJSON,
        skins: skin.skinList.map((s) => ({
          name: s.name, file_name: s.file_name, model: s.model, price: s.price, loaded: !!s.file,
        })),
      },
    },
    loadedIcons: ["worldIcon", "behaviorPackIcon", "resourcePackIcon", "textureIcon"].filter((k) => p.arts[k]?.file),
  };
};

/** Starts the user's choice in the open dialog; its answer lands in window.__opened. */
const startChoosing = async (target, isFolder) => {
  await app().startFreshProject();
  window.__opened = undefined;
  app()
    .openFileOrFolder(target, isFolder)
    .then((v) => (window.__opened = { value: v }), (e) => (window.__opened = { error: String(e) }));
};
`;

// ----- the runs ------------------------------------------------------------------------------

describe("importing packs, worlds and add-ons in the real app", () => {
  let app;
  let sources;
  let results;
  let target;

  before(async () => {
    sources = prepareSources();
    app = await launchApp();
    await app.open("/");
    await app.waitFor("return window.__stowmarkTest.store.useAppStore.getState().isLanguageLoaded", { timeout: 20000 });
    results = mkdtempSync(join(tmpdir(), "stowmark-import-archives-"));
    target = join(results, "Submission.zip");
    await grantArchivePath(app, target);
    await scriptSaveDialog(app);
  });
  after(async () => {
    await app?.close();
    for (const folder of [sources, results, app?.dataHome]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const projectFolder = (uuid) => join(app.dataDir, "Projects", uuid);
  const logText = () => {
    const logs = join(app.dataDir, "logs");
    return readdirSync(logs).map((file) => readFileSync(join(logs, file), "utf8")).join("");
  };

  /**
   * The content the host staged when a source was chosen goes once an import took it or the
   * source was refused; a staging dropped while it ran goes when it has stopped, so this waits.
   */
  async function stagedTreesLeft() {
    const staging = join(app.dataDir, "staging");
    const left = () => (existsSync(staging) ? readdirSync(staging) : []);
    for (let i = 0; i < 50 && left().length > 0; i++) await sleep(100);
    return left();
  }
  const summary = () => app.execute(`${IMPORT_KIT} return summary();`);

  /**
   * Starts a fresh project and chooses `path` in the native open dialog by typing it, as the
   * import modal's buttons do; answers what openFileOrFolder gave.
   */
  async function choose(path, importTarget, isFolder) {
    await app.executeAsync(`${IMPORT_KIT} await startChoosing(arguments[0], arguments[1]);`, importTarget, isFolder);
    const id = await dialogWindow();
    // Keys sent before the chooser is ready are lost: the whole entry is typed again until the
    // page has its answer.
    for (let attempt = 0; attempt < 3; attempt++) {
      try {
        await typeIntoChooser(id, path, { folder: isFolder });
      } catch {
        /* the dialog closed meanwhile */
      }
      const deadline = Date.now() + 5000;
      while (Date.now() < deadline) {
        const opened = await app.execute("return window.__opened");
        if (opened) {
          assert.equal(opened.error, undefined, `openFileOrFolder failed: ${opened.error}`);
          return opened.value;
        }
        await sleep(100);
      }
    }
    throw new Error(`the open dialog did not answer for ${path}`);
  }

  const importPack = (importTarget) =>
    app.executeAsync(`${IMPORT_KIT} const outcome = await app().importPack(arguments[0]); return outcome.error;`, importTarget);

  /** Waits for the toast to show; `gone` first waits for an earlier one to go away. */
  const waitForToast = (text, { gone = false } = {}) =>
    app.waitFor(`return ${gone ? "!" : ""}document.body.innerText.includes(arguments[0])`, { timeout: 15000 }, text);

  /** Files under `folder`, or none when it does not exist. */
  const filesUnder = (folder) => (existsSync(folder) ? listFiles(folder) : []);

  /** The same bytes at every mapped place: the source's files as `content` places them. */
  function checkContent(out, row, source) {
    const expected = source.files.map((file) => [file, placedAt(row, file)]).filter(([, placed]) => placed);
    const present = new Set(filesUnder(out));
    const missing = expected.filter(([, placed]) => !present.has(placed)).map(([, placed]) => placed);
    assert.deepEqual(missing, [], `files missing under out/`);
    for (const [file, placed] of expected) {
      assert.ok(readFileSync(join(out, placed)).equals(source.bytes(file)), `out/${placed} differs from ${file}`);
    }
    return new Set(expected.map(([, placed]) => placed));
  }

  /** The pack archives under packs/: one per role, each holding its pack's files and no other. */
  function checkPackArchives(folder, row, source, project) {
    const packs = join(folder, "packs");
    const expectedNames = Object.keys(row.packs).map((role) => `${role}.zip`).sort();
    assert.deepEqual(filesUnder(packs), expectedNames, "pack archives (and nothing staged left behind)");
    for (const [role, { folder: packFolder, excluded = [] }] of Object.entries(row.packs)) {
      const zip = join(packs, `${role}.zip`);
      archive.test(zip);
      const prefix = packFolder ? `${packFolder}/` : "";
      const expected = source.files
        .filter((file) => file.startsWith(prefix))
        .map((file) => file.slice(prefix.length))
        .filter((file) => !excluded.some((name) => file.includes(name)))
        .sort();
      const entries = archive.entries(zip).filter((entry) => !entry.endsWith("/")).sort();
      assert.deepEqual(entries, expected, `${role}.zip`);
      for (const entry of entries) {
        assert.ok(archive.bytes(zip, entry).equals(source.bytes(prefix + entry)), `${role}.zip: ${entry}`);
      }
    }
    // Each record keeps the path of its own stored archive; folder imports keep none.
    const kept = [];
    for (const component of Object.values(project.components)) {
      if (!component) continue;
      for (const rec of "manifest" in component ? [component] : Object.values(component)) {
        if (rec.packArchivePath !== undefined && rec.packArchivePath !== null) kept.push(rec.packArchivePath);
      }
    }
    assert.deepEqual(kept.sort(), expectedNames.map((name) => join(packs, name)));
  }

  /** The components the project holds, as `parts` describes them. */
  const partsOf = (components) =>
    Object.fromEntries(
      Object.entries(components)
        .filter(([, c]) => c)
        .map(([name, c]) => [name, "manifest" in c ? true : Object.keys(c).sort()]),
    );

  function recordAt(components, path) {
    const [component, role] = path.split(".");
    return role ? components[component]?.[role] : components[component];
  }

  /**
   * What stays the same when a project is packaged and its archive imported again: each pack's
   * identity and dependencies (packaging writes its own metadata), and its texts as written,
   * where an empty name or description is the manifest's.
   */
  function content(project) {
    const pack = (rec) => ({
      manifest: { header: rec.manifest.header, modules: rec.manifest.modules, dependencies: rec.manifest.dependencies },
      texts: rec.texts.map((text) => ({
        ...text,
        packName: text.packName.trim() ? text.packName : rec.manifest.header.name,
        packDescription: text.packDescription.trim() ? text.packDescription : rec.manifest.header.description,
      })),
      // A pack's folder is a path segment; the analysis records it with a trailing "/" at times.
      folderName: rec.folderName?.replace(/\/$/, "") ?? null,
    });
    const c = project.components;
    const containerContent = (container) =>
      container && Object.fromEntries(Object.entries(container).map(([role, rec]) => [role, pack(rec)]));
    return {
      packType: project.packType,
      worldPack: containerContent(c.worldPack),
      dynamicWorldPack: containerContent(c.dynamicWorldPack),
      addonPack: containerContent(c.addonPack),
      texturePack: c.texturePack && pack(c.texturePack),
      // A skin pack is written under the project's own names: its identity, name and skins stay.
      skinPack: c.skinPack && {
        ids: [c.skinPack.manifest.header.uuid, ...c.skinPack.manifest.modules.map((module) => module.uuid)],
        names: c.skinPack.texts.map((text) => [text.packTextLanguage, text.packName]),
        skins: c.skinPack.skins.map(({ name, model, price }) => ({ name, model, price })),
      },
    };
  }

  /** The project each import made, and the archive its first packaging run wrote, by import label. */
  const imported = new Map();
  const packaged = new Map();

  // ----- import every source -----------------------------------------------------------------

  for (const row of IMPORTS) {
    it(`${row.label} (${row.source}, ${row.target})${row.refused ? " is not a valid pack" : ""}`, async () => {
      const path = join(sources, baseName(row.source));
      if (row.refused) {
        await waitForToast(NOT_VALID_PACK, { gone: true });
        assert.equal(await choose(path, row.target, !!row.folder), false);
        await waitForToast(NOT_VALID_PACK);
        assert.equal(await summary(), null, "a project was made of a source that holds no pack");
        assert.deepEqual(await stagedTreesLeft(), []);
        return;
      }
      if (row.progress) {
        await app.execute(`
          window.__progress = [];
          window.__stopProgress = window.__stowmarkTest.store.useAppStore.subscribe((state, previous) => {
            const progress = state.importProgress;
            if (progress && progress !== previous.importProgress) window.__progress.push(progress);
          });`);
      }
      assert.equal(await choose(path, row.target, !!row.folder), true, "the source was not taken as a pack");
      assert.equal(await importPack(row.target), null);
      const project = await summary();
      imported.set(row.label, project.uuid);
      assert.deepEqual(
        [project.packType, project.creationType, KINDS.filter((k) => project.kinds[k])],
        [row.packType, "import", row.kinds],
      );
      assert.deepEqual(partsOf(project.components), row.parts);
      for (const [at, [manifestName, textName]] of Object.entries(row.names)) {
        const rec = recordAt(project.components, at);
        assert.equal(rec.manifest.header.name, manifestName, `${at} manifest name`);
        if (textName !== undefined) assert.equal(rec.texts[0]?.packName, textName, `${at} text name`);
      }
      assert.deepEqual(project.loadedIcons.sort(), [...row.icons].sort(), "icons loaded from out/");
      if (row.skins) assert.deepEqual(project.components.skinPack.skins, row.skins);

      const folder = projectFolder(project.uuid);
      const source = sourceFiles(path, !!row.folder);
      const placed = checkContent(join(folder, "out"), row, source);
      // Nothing else lands in the pack folders: only what the source holds is copied.
      const unexpected = filesUnder(join(folder, "out")).filter(
        (file) => /^Content\/(world_template|behavior_packs|resource_packs|skin_pack)\//.test(file) && !placed.has(file),
      );
      assert.deepEqual(unexpected, [], "files under out/ that the source does not hold");
      checkPackArchives(folder, row, source, project);
      assert.deepEqual(await stagedTreesLeft(), [], "staged content left after the import");

      if (row.progress) {
        const events = await app.execute("window.__stopProgress(); return window.__progress;");
        const finished = (operation, where) =>
          events.some((e) => e.operation === operation && where(e.target) && e.total > 0 && e.done === e.total);
        // The extraction runs while the pack archives are written; the bar follows it to its end
        // and never jumps to a pack archive while it is under way.
        const template = join(folder, "out", "Content", "world_template");
        assert.ok(finished("extract", (t) => t.replace(/\/$/, "") === template), JSON.stringify(events));
        const jumps = events.filter((e, i) => i > 0 && events[i - 1].operation === "extract" &&
          events[i - 1].done < events[i - 1].total && e.operation !== "extract");
        assert.deepEqual(jumps, [], JSON.stringify(events));
        // The content staged when the archive was chosen was what the extraction took.
        assert.ok(!logText().includes(`The staged copy of ${path} is not used`), "the staged content was not used");
      }
      await app.screenshot(`/tmp/e2eimport-${slug(row.label)}.png`);
    });

    if (row.packaged) {
      it(`${row.label}: packaged twice in a row, the second run starting from the first one's output`, async () => {
        const project = await summary();
        assert.ok(project && project.uuid === imported.get(row.label), "the import did not finish");
        const source = sourceFiles(join(sources, baseName(row.source)), !!row.folder);
        for (const run of ["first", "second"]) {
          assert.ok(!existsSync(target), "an archive of an earlier run is still in place");
          await setSaveAnswer(app, target);
          const outcome = await app.executeAsync(`${PAGE_KIT} return await packageNow(true);`);
          const zip = join(results, `${slug(row.label)}-${run}.zip`);
          const written = existsSync(target);
          if (written) renameSync(target, zip);
          assert.ok(written, `no archive was written: ${JSON.stringify(outcome.errors)}`);
          // A forced run of an unfinished project logs what is missing and still writes it.
          assert.equal(outcome.outputZipFile, target);
          archive.test(zip);
          if (run === "first") packaged.set(row.label, { zip, project: await summary() });
          checkPackagedArchive(zip, row, source);
        }
      });

      it(`${row.label}: its submission archive imported again gives the same project`, async () => {
        const before = packaged.get(row.label);
        assert.ok(before, "the packaging run did not finish");
        const copy = join(sources, `${slug(row.label)}-submission.zip`);
        cpSync(before.zip, copy);
        assert.equal(await choose(copy, "NORMAL", false), true);
        assert.equal(await importPack("NORMAL"), null);
        const again = await summary();
        assert.notEqual(again.uuid, before.project.uuid);

        const out = join(projectFolder(again.uuid), "out", "Content");
        const inArchive = archive.entries(copy).filter((entry) => entry.startsWith("Content/") && !entry.endsWith("/"));
        assert.deepEqual(filesUnder(out).map((file) => `Content/${file}`), inArchive.sort());
        for (const entry of inArchive) {
          assert.ok(readFileSync(join(out, entry.slice("Content/".length))).equals(archive.bytes(copy, entry)), entry);
        }
        assert.deepEqual(content(again), content(before.project));
      });
    }
  }

  /** The languages a packaged pack's languages.json lists: each has its .lang file beside it. */
  function languages(zip, folder) {
    const entry = `${folder}texts/languages.json`;
    return archive.entries(zip).includes(entry) ? JSON.parse(archive.text(zip, entry)) : [];
  }

  /** A packaged archive: the three top folders, and the imported content complete in Content/. */
  function checkPackagedArchive(zip, row, source) {
    const entries = archive.entries(zip);
    assert.ok(entries.every((entry) => TOP_LEVEL.includes(entry.split("/")[0])), entries.join("\n"));
    const files = entries.filter((entry) => !entry.endsWith("/"));
    const content = files.filter((file) => file.startsWith("Content/")).sort();
    const fromSource = source.files
      .map((file) => [file, placedAt(row, file)])
      .filter(([, placed]) => placed && !WORKING_FILES.includes(baseName(placed)));

    if (row.packaged === "skin") {
      const folder = "Content/skin_pack/";
      const skins = JSON.parse(archive.text(zip, `${folder}skins.json`));
      const textures = skins.skins.map((skin) => folder + skin.texture);
      assert.deepEqual(
        skins.skins.map((skin) => [skin.geometry, skin.type]),
        [["geometry.humanoid.custom", "free"], ["geometry.humanoid.customSlim", "paid"]],
      );
      // The game names each skin by the line of its localization name in the pack's texts.
      const lines = archive.text(zip, `${folder}texts/en_US.lang`).split("\n");
      const unnamed = skins.skins
        .map((skin) => `skin.${skins.localization_name}.${skin.localization_name}`)
        .filter((key) => !lines.some((line) => line.startsWith(`${key}=`)));
      assert.deepEqual(unnamed, [], `skins without a name in texts/en_US.lang:\n${lines.join("\n")}`);
      const skinPack = content.filter((file) => file.startsWith(folder));
      const texts = languages(zip, folder).map((language) => `${folder}texts/${language}.lang`);
      // The skins are written under new names; the source's other files stay.
      const kept = [`${folder}skins.json`, `${folder}pack_icon.png`];
      assert.deepEqual(skinPack, [...textures, ...PACK_FILES.map((file) => folder + file), ...texts, ...kept].sort());
      return;
    }
    // The pack folders of the archive: each source pack, with the files packaging writes.
    const packFolders = new Set(
      fromSource.map(([, placed]) => {
        const parts = placed.split("/");
        return parts[1] === "world_template" && !["behavior_packs", "resource_packs"].includes(parts[2])
          ? "Content/world_template/"
          : `${parts.slice(0, parts[1] === "world_template" ? 4 : 3).join("/")}/`;
      }),
    );
    const written = [...packFolders].flatMap((folder) => [
      ...PACK_FILES.map((file) => folder + file),
      ...languages(zip, folder).map((language) => `${folder}texts/${language}.lang`),
      ...(folder === "Content/world_template/" ? [] : [`${folder}pack_icon.png`]),
    ]);
    const expected = [...new Set([...fromSource.map(([, placed]) => placed), ...written])].sort();
    const missing = expected.filter((file) => !content.includes(file));
    const unexpected = content.filter((file) => !expected.includes(file));
    assert.deepEqual({ missing, unexpected }, { missing: [], unexpected: [] });
    // The world's own data comes through byte for byte.
    for (const [file, placed] of fromSource) {
      if (file === "level.dat" || file.startsWith("db/")) {
        assert.ok(archive.bytes(zip, placed).equals(source.bytes(file)), `${placed} differs from the source`);
      }
    }
  }

  it("a folder changed after it was chosen is imported as it is when the import runs", async () => {
    const path = join(sources, "changed-world");
    cpSync(join(sources, "aop_mobwt"), path, { recursive: true });
    assert.equal(await choose(path, "WORLD", true), true);
    // A moment at the import dialog: the host has staged the folder meanwhile.
    await sleep(1000);
    writeFileSync(join(path, "levelname.txt"), "Renamed while the dialog was open");
    writeFileSync(join(path, "db", "added-later.txt"), "new");
    assert.equal(await importPack("WORLD"), null);
    const template = join(projectFolder((await summary()).uuid), "out", "Content", "world_template");
    assert.equal(readFileSync(join(template, "levelname.txt"), "utf8"), "Renamed while the dialog was open");
    assert.equal(readFileSync(join(template, "db", "added-later.txt"), "utf8"), "new");
    assert.ok(logText().includes(`The staged copy of ${path} is not used: the folder changed`));
    assert.deepEqual(await stagedTreesLeft(), []);
  });

  // ----- sources that hold no pack or try to leave the project -------------------------------

  it("a file that is no archive, named .zip, is not a valid pack", async () => {
    await waitForToast(NOT_VALID_PACK, { gone: true });
    assert.equal(await choose(join(sources, "notes.zip"), "NORMAL", false), false);
    await waitForToast(NOT_VALID_PACK);
    await app.screenshot("/tmp/e2eimport-not-a-pack.png");
    assert.equal(await summary(), null);
    const analysis = await app.execute("return window.__stowmarkTest.store.useAppStore.getState().importState.packAnalysis");
    assert.equal(analysis, null);
  });

  it("an archive with entry names that climb out is imported without writing outside the project", async () => {
    assert.equal(await choose(join(sources, "hostile.mcworld"), "WORLD", false), true);
    assert.equal(await importPack("WORLD"), null);
    const project = await summary();
    const folder = projectFolder(project.uuid);
    const template = join(folder, "out", "Content", "world_template");
    assert.deepEqual(filesUnder(template), ["db/CURRENT", "level.dat", "levelname.txt"]);
    // Wherever a name would have led from the folders the import writes into.
    const writtenInto = [template, join(folder, "out"), join(folder, "packs"), join(folder, "packs", "incoming")];
    const landed = HOSTILE_ENTRIES.flatMap((name) => writtenInto.map((base) => resolve(base, name))).filter((p) => existsSync(p));
    assert.deepEqual(landed, []);
    const anywhere = (root) =>
      readdirSync(root, { recursive: true })
        .map(String)
        .filter((name) => name.includes("evil"))
        .map((name) => join(root, name));
    assert.deepEqual([...anywhere(app.dataHome), ...anywhere(sources)], []);
    const stored = archive.entries(join(folder, "packs", "world.zip"));
    assert.deepEqual(stored.filter((entry) => entry.split("/").includes("..")), []);
    assert.deepEqual(stored.filter((entry) => !entry.endsWith("/")).sort(), ["db/CURRENT", "level.dat", "levelname.txt"]);
  });
});
