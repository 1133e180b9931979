// A world template brought in and submitted the way a person does it, through the interface
// alone: the world's folder chosen in the import dialog (its path typed into the host's folder
// chooser), its art chosen in the host's file dialogs and handed to the screenshot tile, the
// steps walked with the forward arrow, the archive saved from the package screen. The world in
// the archive is compared with its source, and checked by the creator tools' validator, which
// may find nothing in it that it did not find in the source.
import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { archive, listFiles, readJson } from "../lib/packaging.mjs";
import {
  addArt,
  byId,
  FIXTURES,
  importThroughDialog,
  packageFromScreen,
  stepColours,
  stepForward,
  useUserSession,
  writeArtFiles,
} from "../lib/userFlow.mjs";
import { newFindings, validate } from "../lib/validator.mjs";

/** A world's working files: the import leaves them out, and so does the submission. */
const WORKING_FILES = ["level.dat_old", "world_behavior_pack_history.json", "world_resource_pack_history.json"];
/** What packaging writes anew from the project record: manifests, texts, the world's name. */
const WRITTEN = /(^|\/)(manifest\.json|texts\/languages\.json|texts\/[a-z]{2}_[A-Z]{2}\.lang|levelname\.txt|world_(behavior|resource)_packs\.json)$/;

describe("a world template through the interface alone", () => {
  const session = useUserSession("ui-world", (work) => {
    cpSync(join(FIXTURES, "world-template-folder", "aop_mobwt"), join(work, "aop_mobwt"), { recursive: true });
    writeArtFiles(work);
  });
  const sourceFolder = () => join(session.work, "aop_mobwt");
  const targetFile = () => join(session.work, "Mob Zoo.zip");
  const unpacked = () => join(session.work, "unpacked");

  it("is imported from its folder through the import dialog into a world project", async () => {
    const { app } = session;
    await importThroughDialog(app, byId("home-import"), sourceFolder(), { folder: true });
    await app.waitFor("return location.pathname.startsWith('/project/art')", { timeout: 20000 });
    // A world's steps: art, the world, package.
    assert.deepEqual(await stepColours(app), { 1: "current", 2: "ahead", 3: "ahead" });
  });

  it("is given its art, and every step turns to passed once left", async () => {
    const { app, work } = session;
    await addArt(app, work, { panorama: true });

    const route = await stepForward(app);
    assert.match(route, /^\/project\/world/);
    assert.equal((await stepColours(app))["1"], "passed");
    const fields = await app.execute(
      "return [...document.querySelectorAll('[data-testid=\"world-page\"] input')].map((input) => input.value).filter(Boolean);",
    );
    assert.ok(fields.includes("More Mob World Zoo"), `the world's name is not shown: ${fields.join(", ")}`);
    assert.equal(await stepForward(app), "/project/package/");
    assert.deepEqual(await stepColours(app), { 1: "passed", 2: "passed", 3: "current" });
  });

  it("is packaged from the package screen with the source's files and its own manifests", async () => {
    const [source, target] = [sourceFolder(), targetFile()];
    await packageFromScreen(session.app, target);
    archive.test(target);
    execFileSync("unzip", ["-q", target, "-d", unpacked()]);
    const world = join(unpacked(), "Content", "world_template");
    const expected = listFiles(source).filter((file) => !WORKING_FILES.some((name) => file.endsWith(name)));
    assert.deepEqual(listFiles(world).filter((file) => !WRITTEN.test(file)), expected.filter((file) => !WRITTEN.test(file)));
    // Icons are the app's own renderings of the art; everything else keeps its bytes.
    for (const file of expected.filter((f) => !WRITTEN.test(f) && !/(pack_icon\.png|world_icon\.jpeg)$/.test(f))) {
      assert.ok(readFileSync(join(world, file)).equals(readFileSync(join(source, file))), `${file} changed`);
    }
    assert.equal(readFileSync(join(world, "levelname.txt"), "utf8"), "More Mob World Zoo");
    // Identity and dependencies of each pack stay as the source has them.
    for (const manifest of listFiles(source).filter((file) => file.endsWith("manifest.json"))) {
      const [was, now] = [readJson(join(source, manifest)), readJson(join(world, manifest))];
      assert.equal(now.header.uuid, was.header.uuid, manifest);
      assert.deepEqual(now.dependencies ?? [], was.dependencies ?? [], manifest);
    }
    // The world still turns on the same packs.
    for (const list of ["world_behavior_packs.json", "world_resource_packs.json"]) {
      const ids = (file) => readJson(file).map((entry) => [entry.pack_id, entry.version]);
      assert.deepEqual(ids(join(world, list)), ids(join(source, list)), list);
    }
    const entries = archive.entries(target);
    for (const art of ["Marketing Art", "Store Art"]) assert.ok(entries.some((e) => e.startsWith(`${art}/`)), `no ${art}/`);
  });

  it("holds a world the validator finds nothing new in", async () => {
    const [inSource, packaged] = await Promise.all([validate(sourceFolder()), validate(join(unpacked(), "Content", "world_template"))]);
    // The source's own findings (a JSON style warning) are there in both.
    assert.ok(inSource.length > 0 && packaged.length >= inSource.length, `${inSource.length} findings in the source, ${packaged.length} packaged`);
    assert.deepEqual(newFindings(inSource, packaged), []);
  });
});
