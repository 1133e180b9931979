import { describe, expect, it } from "vitest";
import { emptyPackAnalysis } from "../model/templates";
import type { ArtEntry, PackAnalysis } from "../model/types";
import { artSetFromAnalysis, marketingArtEntries } from "./importArts";

const found = (path: string) => ({ path }) as ArtEntry;
const icon = (path: string): ArtEntry => ({ path, url_blob_path: "", file: null, virtual_path: "" });

describe("marketingArtEntries", () => {
  const order = (paths: string[]) =>
    marketingArtEntries(paths.map(found)).map((entry) => [entry.path, entry.favorite]);

  it("orders screenshots by their trailing number; 0 to 9 are favourites", () => {
    expect(order(["Marketing Art/Shot_2.png", "Marketing Art/Shot_0.png", "Marketing Art/Shot_10.png"])).toEqual([
      ["Marketing Art/Shot_0.png", true],
      ["Marketing Art/Shot_2.png", true],
      ["Marketing Art/Shot_10.png", false],
    ]);
  });

  it("puts unnumbered screenshots after the numbered ones in their own order, and keeps ties in order", () => {
    expect(
      order(["M/screenshot_b.png", "M/screenshot_3.png", "M/screenshot_a.png", "M/other_3.jpg", "M/shot_1.png", "M/shot7"]),
    ).toEqual([
      ["M/shot_1.png", true],
      ["M/screenshot_3.png", true],
      ["M/other_3.jpg", true],
      ["M/screenshot_b.png", false],
      ["M/screenshot_a.png", false],
      ["M/shot7", false],
    ]);
  });

  it("reads the number from the file name only", () => {
    expect(order(["Shots 2/screenshot.png"])).toEqual([["Shots 2/screenshot.png", false]]);
  });
});

describe("artSetFromAnalysis", () => {
  it("makes entries of every art found, leaves store arts in their order and takes the icons found", () => {
    const analysis: PackAnalysis = emptyPackAnalysis();
    analysis.arts = {
      ...analysis.arts,
      keyArt: found("Marketing Art/x_MarketingKeyArt.jpg"),
      partnerArt: found("Marketing Art/x_PartnerArt.jpg"),
      panorama: found("Store Art/x_panorama.jpg"),
      packIcon: found("Store Art/x_packicon.jpg"),
      thumbnail: found("Store Art/x_Thumbnail.jpg"),
      marketingArts: [found("Marketing Art/x_MarketingScreenshot_1.jpg"), found("Marketing Art/x_MarketingScreenshot_0.jpg")],
      storeArts: [found("Store Art/x_screenshot_2.jpg"), found("Store Art/x_screenshot_1.jpg")],
      textureIcon: icon("Content/resource_packs/RP/pack_icon.png"),
    };
    analysis.worldPackFilePaths.world_icon = icon("Content/world_template/world_icon.jpeg");
    analysis.behaviorPack.packIcon = icon("Content/behavior_packs/BP/pack_icon.png");
    analysis.resourcePack.packIcon = icon("Content/resource_packs/RP/pack_icon.png");

    const entry = (path: string) => ({ path, virtual_path: path, url_blob_path: "", file: null });
    const arts = artSetFromAnalysis(analysis);
    expect(arts).toEqual({
      keyArt: entry("Marketing Art/x_MarketingKeyArt.jpg"),
      partnerArt: entry("Marketing Art/x_PartnerArt.jpg"),
      panorama: entry("Store Art/x_panorama.jpg"),
      packIcon: entry("Store Art/x_packicon.jpg"),
      thumbnail: entry("Store Art/x_Thumbnail.jpg"),
      marketingArts: [
        { ...entry("Marketing Art/x_MarketingScreenshot_0.jpg"), favorite: true },
        { ...entry("Marketing Art/x_MarketingScreenshot_1.jpg"), favorite: true },
      ],
      storeArts: [entry("Store Art/x_screenshot_2.jpg"), entry("Store Art/x_screenshot_1.jpg")],
      worldIcon: icon("Content/world_template/world_icon.jpeg"),
      behaviorPackIcon: icon("Content/behavior_packs/BP/pack_icon.png"),
      resourcePackIcon: icon("Content/resource_packs/RP/pack_icon.png"),
      textureIcon: icon("Content/resource_packs/RP/pack_icon.png"),
      customKeyArt: false,
      customPartnerArt: false,
      customPanorama: false,
    });
    expect(arts.worldIcon).not.toBe(analysis.worldPackFilePaths.world_icon);
  });

  it("leaves what was not found empty", () => {
    const arts = artSetFromAnalysis(emptyPackAnalysis());
    expect(arts.keyArt).toBeNull();
    expect(arts.worldIcon).toBeNull();
    expect(arts.marketingArts).toEqual([]);
  });
});
