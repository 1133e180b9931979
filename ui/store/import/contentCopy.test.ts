import { describe, expect, it } from "vitest";
import { PackType, type ImportTarget } from "../../model/enums";
import { emptyInitialAnalysis, emptyPackAnalysis } from "../../model/templates";
import type { PackAnalysis } from "../../model/types";
import type { ArchiveProgress } from "../../shell/commands";
import { freshImportState } from "../importState";
import { nextImportProgress, planBeforeReading, planContentCopy } from "./contentCopy";

const OUT = "/data/Projects/p-1/out";
const analysis = (flags: Partial<PackAnalysis>): PackAnalysis => ({ ...emptyPackAnalysis(), ...flags });
const flags = () => freshImportState().importFlags;
const input = (A: PackAnalysis, target: ImportTarget) =>
  ({ kind: "unzip", source: "/home/u/pack.zip", out: OUT, analysis: A, initial: emptyInitialAnalysis(), target }) as const;

describe("the content copy's plan before the components are read", () => {
  it("is the plan the built project gives, where reading cannot change it", () => {
    const world = analysis({ isWorldPack: true, hasContent: false, pathToReplace: "Top/" });
    const early = planBeforeReading(input(world, "NORMAL"), flags());
    expect(early).toEqual(planContentCopy({ ...input(world, "NORMAL"), packType: PackType.WORLD, hasWorld: true }));
    expect(early).toMatchObject({ destination: `${OUT}/Content/world_template/`, pathToReplace: "Top/", addon: null });
  });

  it.each<ImportTarget>(["ADDON", "WORLD", "DYNAMIC_WORLD"])("waits for the reading of a texture pack into %s", (target) => {
    const texture = analysis({ isTexturePack: true, hasResourcePack: true });
    expect(planBeforeReading(input(texture, target), { ...flags(), texturePack: true })).toBeNull();
    expect(planBeforeReading(input(texture, target), { ...flags(), texturePack: false })).not.toBeNull();
  });

  it("refuses a destination the source's names lead outside the project's out folder", () => {
    const texture = analysis({ isTexturePack: true, hasResourcePack: true, pathToReplace: "../../../Content/x/" });
    expect(() => planContentCopy({ ...input(texture, "TEXTURE"), packType: PackType.TEXTURE_PACK, hasWorld: false })).toThrow(
      /lies outside/,
    );
  });
});

describe("the import's progress while the content is copied and pack archives are written", () => {
  const at = (operation: ArchiveProgress["operation"], done: number, total = 10): ArchiveProgress => ({
    operation,
    target: `/t/${operation}`,
    done,
    total,
  });
  it.each<[string, ArchiveProgress | null, ArchiveProgress, ArchiveProgress]>([
    ["the first event", null, at("pack-archive", 1), at("pack-archive", 1)],
    ["a pack archive after a pack archive", at("pack-archive", 1), at("pack-archive", 2), at("pack-archive", 2)],
    ["a pack archive during the extraction", at("extract", 3), at("pack-archive", 2), at("extract", 3)],
    ["a pack archive during the copy", at("copy", 3), at("pack-archive", 2), at("copy", 3)],
    ["the extraction after a pack archive", at("pack-archive", 2), at("extract", 4), at("extract", 4)],
    ["a pack archive once the extraction is done", at("extract", 10), at("pack-archive", 5), at("pack-archive", 5)],
  ])("%s", (_name, shown, event, expected) => {
    expect(nextImportProgress(shown, event)).toEqual(expected);
  });
});
