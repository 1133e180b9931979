// Packaging runs in the real app: the archive path granted through the native save dialog,
// later answers of that dialog scripted in the page, fixture packs stored the way an archive
// import keeps them, and readers for the archives the app writes.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The first visible window that is not the main window: the dialog the app just opened. */
export async function dialogWindow(timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    let ids = [];
    try {
      ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "."]).toString().trim().split("\n");
    } catch {
      ids = [];
    }
    for (const id of ids) {
      const name = execFileSync("xdotool", ["getwindowname", id]).toString().trim();
      if (name && name !== "Stowmark By Larkspan") return id;
    }
    await sleep(200);
  }
  throw new Error("no dialog window appeared");
}

/** Types `path` into the native save dialog that is opening, and confirms it. */
export async function answerSaveDialog(path) {
  const id = await dialogWindow();
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
  execFileSync("xdotool", ["type", "--delay", "10", path]);
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
}

/**
 * Types `path` into the GTK file chooser `id` and presses Return. A folder chooser opens on the
 * recent files, where no folder can be chosen, so it goes to the home folder first; the location
 * entry completes a folder's name with a selected "/", which Return would take, so that is
 * deleted. Throws when the chooser closed meanwhile.
 */
export async function typeIntoChooser(id, path, { folder = false } = {}) {
  const key = (...keys) => execFileSync("xdotool", ["key", "--clearmodifiers", ...keys]);
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  await sleep(300);
  if (folder) {
    key("alt+Home");
    await sleep(500);
  }
  key("ctrl+l");
  key("ctrl+a");
  execFileSync("xdotool", ["type", "--delay", "10", path]);
  await sleep(800);
  key("Delete");
  key("Return");
}

/**
 * Opens the native save dialog with `path` proposed and accepts it. The host lets package_pack
 * write only a path a save dialog returned in this run, so this grants `path` for the run.
 */
export async function grantArchivePath(app, path) {
  await app.execute(
    `window.__granted = null;
     window.__stowmarkTest.shell.dialog.save({ defaultPath: arguments[0], filters: [{ name: "Zip File", extensions: ["zip"] }] })
       .then((chosen) => (window.__granted = { chosen }), (error) => (window.__granted = { error: String(error) }));`,
    path,
  );
  const id = await dialogWindow();
  // The proposed name is filled in; Return accepts it. A key sent before the chooser is ready
  // is lost, so it is sent again until the page has its answer.
  for (let attempt = 0; attempt < 5; attempt++) {
    try {
      execFileSync("xdotool", ["windowfocus", "--sync", id]);
      execFileSync("xdotool", ["key", "--clearmodifiers", "Return"]);
    } catch {
      /* the dialog closed meanwhile */
    }
    const deadline = Date.now() + 3000;
    while (Date.now() < deadline) {
      const granted = await app.execute("return window.__granted");
      if (granted) {
        if (granted.chosen !== path) throw new Error(`the save dialog answered ${JSON.stringify(granted)}`);
        return;
      }
      await sleep(100);
    }
  }
  throw new Error("the save dialog did not answer");
}

/**
 * From now on the page's save dialog answers `window.__saveAnswer` (set with setSaveAnswer)
 * without opening; every other host call goes to the real host.
 */
export async function scriptSaveDialog(app) {
  await app.execute(`
    const { shell } = window.__stowmarkTest;
    shell.shellConfig(); // the backend is made on first use
    const real = shell.setShellBackend(null);
    window.__saveAsked = 0;
    shell.setShellBackend({
      invoke: (cmd, args) => {
        if (cmd !== "plugin:dialog|save") return real.invoke(cmd, args);
        window.__saveAsked += 1;
        return Promise.resolve(window.__saveAnswer ?? null);
      },
      invokeBinary: real.invokeBinary.bind(real),
      listen: real.listen.bind(real),
      emit: real.emit.bind(real),
      convertFileSrc: real.convertFileSrc.bind(real),
      config: real.config.bind(real),
    });`);
}

/** The path the scripted save dialog answers next, or null for a cancelled dialog. */
export const setSaveAnswer = (app, path) => app.execute("window.__saveAnswer = arguments[0]; window.__saveAsked = 0;", path);

/** Every file below `folder`, as "/"-separated paths relative to it. */
export function listFiles(folder) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)).split("\\").join("/"))
    .sort();
}

/** Zips the content of `folder` (not the folder itself) into `archive`, leaving out `exclude` folders. */
export function zipFolder(folder, archive, exclude = []) {
  const args = ["-r", "-q", "-X", archive, "."];
  for (const name of exclude) args.push("-x", `${name}/*`);
  execFileSync("zip", args, { cwd: folder });
}

/** A .lang file as a pack record holds it: name, description and the other keys. */
export function readLang(file) {
  const text = { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] };
  for (const line of readFileSync(file, "utf8").replace(/^\uFEFF/, "").split(/\r?\n/)) {
    const at = line.indexOf("=");
    if (at < 0) continue;
    const [key, value] = [line.slice(0, at).trim(), line.slice(at + 1).trim()];
    if (key === "pack.name") text.packName = value;
    else if (key === "pack.description") text.packDescription = value;
    else text.translations.push({ key, value });
  }
  return text;
}

export const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));

/** What `unzip` sees in an archive the app wrote. */
export const archive = {
  /** Every entry name, folders ending in "/". */
  entries: (zip) => execFileSync("unzip", ["-Z1", zip]).toString().split("\n").filter(Boolean),
  bytes: (zip, entry) => execFileSync("unzip", ["-p", zip, entry], { maxBuffer: 64 << 20 }),
  text: (zip, entry) => archive.bytes(zip, entry).toString("utf8"),
  test: (zip) => execFileSync("unzip", ["-tq", zip]).toString(),
};

/**
 * Page helpers, prepended to the scripts: the store, generated art uploaded through the art
 * actions, and pack records stored the way an archive import keeps them.
 */
export const PAGE_KIT = `
const { shell, store } = window.__stowmarkTest;
const app = () => store.useAppStore.getState();

/** A flat picture with a light square, encoded by the web view. */
const picture = async (width, height, name, type, hue) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  ctx.fillStyle = "hsl(" + hue + " 60% 45%)";
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = "#f4f1e8";
  ctx.fillRect(width / 4, height / 4, width / 2, height / 2);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, type, 0.9));
  return new File([blob], name, { type });
};

/** The art every project uploads, drawn once per page. */
const artFiles = async () => {
  if (!window.__artFiles) {
    const jpeg = "image/jpeg";
    const shots = [];
    for (let i = 0; i < 5; i++) shots.push(await picture(1920, 1080, "shot" + i + ".jpg", jpeg, 100 + i * 40));
    window.__artFiles = {
      keyArt: await picture(1920, 1080, "key.jpg", jpeg, 10),
      partnerArt: await picture(1920, 1080, "partner.jpg", jpeg, 40),
      panorama: await picture(2000, 450, "panorama.jpg", jpeg, 70),
      packIcon: await picture(256, 256, "icon.png", "image/png", 300),
      textureIcon: await picture(256, 256, "texture.png", "image/png", 330),
      shots,
    };
  }
  return window.__artFiles;
};

const put = async (slot, file) => {
  const result = await app().onKeyArtFileChange([file], slot, "list");
  if (!result.success) throw new Error(slot + " refused: " + JSON.stringify(result));
};

/** Uploads what the plan names, in the order the art page offers it. */
const uploadArts = async (plan) => {
  const files = await artFiles();
  await put("keyArt", files.keyArt);
  await put("partnerArt", files.partnerArt);
  if (plan.screenshots) {
    const refused = await app().onUploadMultipleArtFiles(files.shots, "marketingArts", "list");
    if (refused.length) throw new Error("screenshots refused: " + JSON.stringify(refused));
  }
  if (plan.panorama) await put("panorama", files.panorama);
  if (plan.packIcon) await put("packIcon", files.packIcon);
  if (plan.textureIcon) await put("textureIcon", files.textureIcon);
  // After the key art, which gives a world its own icon drawn from it.
  if (plan.worldIcon) await put("worldIcon", await fileAt(plan.worldIcon, "world_icon.jpeg", "image/jpeg"));
};

const fileAt = async (path, name, type) => new File([await shell.fs.readFile(path)], name, { type });

/** A pack record of an archive import: the pack's own files as "pack.zip". */
const importedRecord = async (pack) => ({
  file: await fileAt(pack.zip, "pack.zip", "application/zip"),
  filePath: "",
  defaultLangIndex: 0,
  importType: "FILE",
  texts: pack.texts,
  manifest: pack.manifest,
  ...(pack.folderName ? { folderName: pack.folderName } : {}),
});

const noPackPaths = () => ({ textFiles: [], langJson: "", path: "", folderName: "", packIcon: null, manifest: "" });

/** The import's analysis of a world or add-on archive. */
const importAnalysis = (flags) => ({
  isSkinPack: false, isTexturePack: false, isWorldPack: false, isAddonPack: false, isDynamicWorldPack: false,
  isResourcePack: false, hasContent: true, defaultPackName: "",
  skinPackPaths: { skinFiles: [], textFiles: [], manifest: "", text_json: "", skins_json: "" },
  worldPackFilePaths: {
    textFiles: [], manifest: "", textJson: "", world_icon: null, world_behavior_packs_json: "", world_resource_packs_json: "", path: "",
  },
  hasBehaviorPack: true, behaviorPack: noPackPaths(), hasResourcePack: true, resourcePack: noPackPaths(),
  hasMarketingArts: false, hasStoreArts: false,
  arts: { keyArt: null, partnerArt: null, panorama: null, marketingArts: [], storeArts: [], packIcon: null, thumbnail: null,
          worldIcon: null, resourcePackIcon: null, behaviorPackIcon: null, textureIcon: null },
  fileOrFolderPath: "", pathToReplace: null, isFolder: false,
  ...flags,
});

/** Puts an imported world (with its packs) or add-on into the current project. */
const importPacks = async (imported) => {
  const project = app().project;
  const records = {};
  for (const [role, pack] of Object.entries(imported.packs)) records[role] = await importedRecord(pack);
  const flags = imported.into === "addonPack" ? { isAddonPack: true }
    : imported.into === "dynamicWorldPack" ? { isDynamicWorldPack: true } : { isWorldPack: true };
  app().setProject({ ...project, [imported.into]: records, packAnalysis: importAnalysis(flags), creationType: "migration" });
};

/** Skins as the skin pack screen adds them: entry i is named by translation i of every text. */
const setSkins = async (skins) => {
  const list = [];
  for (const [i, skin] of skins.entries()) {
    const file = await picture(64, 64, "skin" + i + ".png", "image/png", 20 + i * 45);
    const url_blob_path = URL.createObjectURL(file);
    list.push({ name: skin.name, file_name: file.name, file_path: "", url_blob_path, file, price: skin.price, model: skin.model });
  }
  const project = app().project;
  const translations = skins.map((skin) => ({ key: skin.name.trim().replace(/\\s/g, "_"), value: skin.name }));
  app().setProject({
    ...project,
    skinPack: {
      ...project.skinPack,
      skinResolution: "64x64",
      skinList: list,
      texts: project.skinPack.texts.map((text) => ({ ...text, translations })),
    },
  });
};

/** The project a plan describes: composed from the home tiles, then imported and edited. */
const buildProject = async (plan) => {
  await app().createProject(null);
  for (const request of plan.compose) await app().createProject(request);
  if (app().project?.packType !== plan.type) throw new Error("composed " + app().project?.packType + ", not " + plan.type);
  if (plan.imported) await importPacks(plan.imported);
  for (const [target, name, description] of plan.texts ?? []) {
    app().updateTextName(target, name);
    app().updateTextDescription(target, description);
  }
  if (plan.skinPackName !== undefined) app().updateTextName("SKIN", plan.skinPackName);
  if (plan.skins) await setSkins(plan.skins);
  if (plan.texturePack) {
    const pack = app().project.texturePack;
    const header = { ...pack.manifest.header, ...plan.texturePack.header };
    app().updateResourcePackProps({ texts: plan.texturePack.texts, manifest: { ...pack.manifest, header } }, "TEXTURE_PACK");
  }
  if (plan.arts) await uploadArts(plan.arts);
  return app().project.uuid;
};

/** One packaging run, with the store's verdict, the build log's errors and the identifiers. */
const packageNow = async (force) => {
  await app().packageProject(force);
  const state = app();
  const manifest = (record) => record ? { header: record.manifest.header.uuid, module: record.manifest.modules[0]?.uuid } : null;
  return {
    packagingError: state.packagingError,
    outputZipFile: state.outputZipFile,
    saveAsked: window.__saveAsked,
    errors: state.outputLogs.filter((entry) => entry.type === "ERROR").map((entry) => entry.message),
    skinPack: manifest(state.project?.skinPack),
    texturePack: manifest(state.project?.texturePack),
  };
};
`;
