import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProjectAuthorsSelectedType } from "../model/enums";
import { convertToJpg, loadImage } from "../packaging/images";
import type { MemoryBackend } from "../shell/testing/memoryBackend";
import { trackAnalytic } from "../services/analytics";
import { useAppStore } from "./appStore";
import { warn } from "../services/logger";
import { initializeApp, loadRemoteData } from "./startup";
import { DATA, freshStore, settle, writeHostSession } from "./storeTestKit";

vi.mock("../services/logger");
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn(async () => undefined) }));
vi.mock("../packaging/images", () => ({ loadImage: vi.fn(), convertToJpg: vi.fn() }));

const SETTINGS = `${DATA}/settings.json`;
const PARTNER_ART = `${DATA}/Assets/defaultPartnerArt.jpg`;
const DEFAULTS =
  '{"debug":false,"minecraftVersions":[],"defaultPartnerArt":null,"defaultPartnerArtEnabled":false,' +
  '"autoImportFile":false,"autoImportPackIcon":true,"deleteProjectEveryTime":5,"language":"en",' +
  '"animatedLayout":true,"projectMetadataAuthors":[],"projectMetadataAuthorsSelectedType":"OVERRIDE"}';

let backend: MemoryBackend;
let uninstall: () => void;
const state = () => useAppStore.getState();

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-12-15T10:00:00Z"));
  vi.clearAllMocks();
  ({ backend, uninstall } = freshStore());
  writeHostSession(backend);
});
afterEach(() => {
  uninstall();
  vi.useRealTimers();
});

describe("start-up", () => {
  it("first start: creates the default settings file, loads English, and touches no network", async () => {
    backend.onCommand("get_bedrock_windows_versions", () => new Promise(() => undefined));
    await settle(initializeApp());
    expect(backend.readText(SETTINGS)).toBe(DEFAULTS);
    expect(state()).toMatchObject({ loaded: true, isLanguageLoaded: true, language: "en", loadedSession: true });
    expect(state().t("home.start")).toBe("Start");
    expect(backend.callsOf("get_bedrock_windows_versions")).toHaveLength(0);
    expect(backend.callsOf("plugin:http|")).toHaveLength(0);
  });

  it.each([
    ["fr-CA", "fr", "Commencer"],
    ["es-MX", "es", "Empezar"],
    ["de-DE", "en", "Start"],
    [null, "en", "Start"],
  ])("a settings file without a language on a %s system selects %s", async (locale, language, start) => {
    backend.onCommand("plugin:os|locale", () => locale);
    backend.writeText(SETTINGS, JSON.stringify({ debug: true, deleteProjectEveryTime: 30 }));
    await settle(initializeApp());
    expect(state()).toMatchObject({ language, debug: true, deleteProjectEveryTime: 30, autoImportPackIcon: true });
    expect(state().t("home.start")).toBe(start);
    expect(trackAnalytic).toHaveBeenCalledWith("language", language);
  });

  it("a stored language without a catalog loads English and keeps the code", async () => {
    backend.writeText(SETTINGS, JSON.stringify({ language: "de" }));
    await settle(initializeApp());
    expect(warn).toHaveBeenCalledWith("Loading Default Messages for EN_US");
    expect(state().language).toBe("de");
    expect(state().t("pack.errors.noPack")).toBe("You are not editing a Pack");
    expect(trackAnalytic).not.toHaveBeenCalled();
  });

  it.each([
    ["empty", ""],
    ["not JSON", '{"debug": tru'],
    ["not an object", "[1, 2]"],
  ])("an %s settings file is kept aside before the defaults are written", async (_name, content) => {
    backend.writeText(SETTINGS, content);
    await settle(initializeApp());
    const aside = backend.list(DATA).filter((path) => path.startsWith(`${SETTINGS}.corrupt-`));
    expect(aside).toHaveLength(1);
    expect(backend.readText(aside[0])).toBe(content);
    expect(backend.readText(SETTINGS)).toBe(DEFAULTS);
    expect(state().outputLogs.some((entry) => entry.type === "WARN" && entry.message.includes(aside[0]))).toBe(true);
  });

  it("remote data after the pages: versions and release notes with time-outs, then a save", async () => {
    backend.setConfig({ apiUrl: "https://api.example" });
    backend.writeText(SETTINGS, JSON.stringify({ language: "en", minecraftVersions: [{ value: "1.20.0", label: "1.20.0" }] }));
    await settle(initializeApp());
    backend.onCommand("get_bedrock_windows_versions", () => ({ versions: ["1.21.60", "1.21.50.7", "1.20.80"], stable: "1.21.50" }));
    const hung = vi.fn(() => new Promise<never>(() => undefined));
    backend.onHttp(hung);
    await settle(loadRemoteData());
    expect(hung).toHaveBeenCalledWith(expect.objectContaining({ url: "https://api.example/update/changelog", timeout: 10_000 }));
    expect(state().minecraftVersions.map((v) => v.value)).toEqual(["1.21.50", "1.20.80"]);
    expect(state().outputLogs.at(-1)?.message).toContain("[get] [getLatestChangelogs] → Couldn't get the latest changelogs | ");
    expect(JSON.parse(backend.readText(SETTINGS)!).minecraftVersions).toEqual([
      { value: "1.21.50", label: "1.21.50" },
      { value: "1.20.80", label: "1.20.80" },
    ]);
  });

  it("a failing version command keeps the stored list", async () => {
    backend.writeText(SETTINGS, JSON.stringify({ language: "en", minecraftVersions: ["1.19.0"] }));
    await settle(initializeApp());
    backend.onCommand("get_bedrock_windows_versions", () => Promise.reject("document unreachable"));
    await settle(loadRemoteData());
    expect(state().minecraftVersions).toEqual([{ value: "1.19.0", label: "1.19.0" }]);
    expect(state().outputLogs.some((e) => e.type === "ERROR" && e.message.includes("getLatestMinecraftVersions"))).toBe(true);
  });
});

describe("settings file", () => {
  it("is written with its members in order, the image object as {} and no absent URL", async () => {
    await settle(initializeApp());
    useAppStore.setState({
      debug: true,
      minecraftVersions: [{ value: "1.21.50", label: "1.21.50" }],
      defaultPartnerArt: {
        file: new File([new Uint8Array([1])], "defaultPartnerArt.jpg"),
        path: PARTNER_ART,
        url_blob_path: "blob:x",
        virtual_path: "asset://localhost/a",
      },
      defaultPartnerArtEnabled: true,
      deleteProjectEveryTime: undefined,
      language: "fr",
      projectMetadataAuthors: ["Ann", "Bo"],
      projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType.MERGE,
    });
    await settle(state().saveSettings(0));
    expect(backend.readText(SETTINGS)).toBe(
      '{"debug":true,"minecraftVersions":[{"value":"1.21.50","label":"1.21.50"}],' +
        `"defaultPartnerArt":{"file":{},"path":"${PARTNER_ART}","url_blob_path":"blob:x","virtual_path":"asset://localhost/a"},` +
        '"defaultPartnerArtEnabled":true,"autoImportFile":false,"autoImportPackIcon":true,"deleteProjectEveryTime":5,' +
        '"language":"fr","animatedLayout":true,"projectMetadataAuthors":["Ann","Bo"],"projectMetadataAuthorsSelectedType":"MERGE"}',
    );
    state().changeProjectMetadataUrl("https://example.org");
    await settle(state().saveSettings(0));
    expect(backend.readText(SETTINGS)!.endsWith('"projectMetadataAuthorsSelectedType":"MERGE","projectMetadataUrl":"https://example.org"}')).toBe(true);
  });

  it("cannot be saved outside the desktop app", async () => {
    uninstall();
    expect(await state().saveSettings(0)).toBe(false);
    ({ uninstall } = freshStore(backend));
  });
});

describe("default partner art", () => {
  const jpeg = new File([new Uint8Array([0xff, 0xd8, 0xff])], "defaultPartnerArt.jpg", { type: "image/jpeg" });
  const image = (width: number, height: number) => ({ width, height, naturalWidth: width, naturalHeight: height, src: "blob:img" });

  beforeEach(async () => {
    await settle(initializeApp());
    vi.mocked(convertToJpg).mockResolvedValue(jpeg);
  });

  it("refuses an image of another size", async () => {
    vi.mocked(loadImage).mockResolvedValue(image(1920, 1081) as unknown as HTMLImageElement);
    const result = await settle(state().uploadDefaultPartnerArt(new File([], "art.png")));
    expect(result).toEqual({
      success: false,
      message: "project.views.art.errors.imageDifferentSize",
      correctSize: "1920 x 1080px",
      fileName: "art.png",
    });
    expect(backend.has(PARTNER_ART)).toBe(false);
  });

  it("is written to the app's folder, remembered in the settings, and deleted from there", async () => {
    vi.mocked(loadImage).mockResolvedValue(image(1920, 1080) as unknown as HTMLImageElement);
    expect(await settle(state().uploadDefaultPartnerArt(new File([], "art.png")))).toEqual({ success: true });
    expect(backend.readBytes(PARTNER_ART)).toEqual(new Uint8Array([0xff, 0xd8, 0xff]));
    expect(state()).toMatchObject({ defaultPartnerArtEnabled: true, defaultPartnerArt: { path: PARTNER_ART, url_blob_path: "blob:img" } });
    expect(JSON.parse(backend.readText(SETTINGS)!).defaultPartnerArt.path).toBe(PARTNER_ART);

    await settle(state().deleteDefaultPartnerArt());
    expect(backend.has(PARTNER_ART)).toBe(false);
    expect(state()).toMatchObject({ defaultPartnerArt: null, defaultPartnerArtEnabled: false });
  });

  it("a path stored elsewhere is never read nor deleted", async () => {
    const elsewhere = "/home/tester/Documents/private.jpg";
    backend.mkdirs("/home/tester/Documents");
    backend.writeText(elsewhere, "keep me");
    backend.mkdirs(`${DATA}/Assets`);
    backend.writeBytes(PARTNER_ART, new Uint8Array([7]));
    useAppStore.setState({ loaded: false, isLanguageLoaded: false });
    backend.writeText(SETTINGS, JSON.stringify({ language: "en", defaultPartnerArt: { path: elsewhere } }));
    await settle(state().loadSettings());
    expect(backend.callsOf("plugin:fs|read_file").map((call) => call.args.path)).toEqual([PARTNER_ART]);
    expect(state().defaultPartnerArt).toMatchObject({ path: PARTNER_ART, virtual_path: `asset://localhost/${encodeURIComponent(PARTNER_ART)}` });
    await settle(state().deleteDefaultPartnerArt());
    expect(backend.readText(elsewhere)).toBe("keep me");
    expect(backend.has(PARTNER_ART)).toBe(false);
  });
});
