import { describe, expect, it } from "vitest";
import { planArtPlacement } from "./artPlacement";

describe("placing imported art", () => {
  it("moves files below an art folder inside the destination to that folder at the root of out", () => {
    const files = [
      "behavior_packs/bp/manifest.json",
      "art/Marketing Art/Mobs_MarketingKeyArt.jpg",
      "art/Marketing Art/shots/Mobs_MarketingScreenshot_0.jpg",
      "art/Store Art/Mobs_Thumbnail.jpg",
      "art/readme.txt",
    ];
    expect(planArtPlacement(files, "Content/")).toEqual({
      moves: [
        { from: "Content/art/Marketing Art/Mobs_MarketingKeyArt.jpg", to: "Marketing Art/Mobs_MarketingKeyArt.jpg" },
        { from: "Content/art/Marketing Art/shots/Mobs_MarketingScreenshot_0.jpg", to: "Marketing Art/shots/Mobs_MarketingScreenshot_0.jpg" },
        { from: "Content/art/Store Art/Mobs_Thumbnail.jpg", to: "Store Art/Mobs_Thumbnail.jpg" },
      ],
      // Deepest first, so each is empty by the time it is removed (unless it holds more).
      emptied: ["Content/art/Marketing Art", "Content/art/Store Art", "Content/art"],
    });
  });

  it.each([
    ["the art folders are at the root of out already", ["Marketing Art/Key.jpg", "Store Art/a/b.jpg"], ""],
    ["a file named like an art folder", ["art/Marketing Art"], "Content/world_template"],
    ["a name with an empty or dot component", ["art//Marketing Art/a.jpg", "art/../Marketing Art/a.jpg", "./Store Art/b.jpg"], "Content"],
    ["no art folder", ["behavior_packs/bp/Marketing/x.jpg", "texts/Marketing Art.lang"], "Content"],
  ])("nothing moves when %s", (_case, files, destination) => {
    expect(planArtPlacement(files, destination)).toEqual({ moves: [], emptied: [] });
  });

  it("an art folder below the root of out moves when out is the destination", () => {
    expect(planArtPlacement(["extra/Store Art/Pack_panorama.jpg"], "")).toEqual({
      moves: [{ from: "extra/Store Art/Pack_panorama.jpg", to: "Store Art/Pack_panorama.jpg" }],
      emptied: ["extra/Store Art", "extra"],
    });
  });

  it("an art folder right in the destination moves too, and the destination itself is never emptied", () => {
    expect(planArtPlacement(["Store Art/Pack_panorama.jpg"], "Content/world_template")).toEqual({
      moves: [{ from: "Content/world_template/Store Art/Pack_panorama.jpg", to: "Store Art/Pack_panorama.jpg" }],
      emptied: ["Content/world_template/Store Art"],
    });
  });
});
