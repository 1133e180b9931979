// For tests: a packaging run's way out over the in-memory host (install it first), with images
// that need no canvas, and a deep freeze that makes any change to a snapshot throw.
import { deepFreeze } from "../model/templates";
import type { TextValues } from "../text";
import { shellPackagingIO, type LogEntry, type PackagingImages, type PackagingIO } from "./io";

/** `value` frozen all the way down, typed as it was: a snapshot any change to which throws. */
export const frozen = <T>(value: T): T => deepFreeze(value) as T;

/** A skin texture is "png:" and the skin's name; an art's JPEG is its file's own bytes. */
export const fakeImages: PackagingImages = {
  prepareSkinMasks: async () => undefined,
  cleanSkinTexture: async (skin) => new TextEncoder().encode(`png:${skin.name}`),
  jpegBytes: async (file) => new Uint8Array(await file.arrayBuffer()),
  thumbnail: async (art) => ({ bytes: new TextEncoder().encode(`thumbnail of ${art.file?.name ?? ""}`), url: "data:thumbnail" }),
};

/** Texts are their keys, with the values after them, so a test can read which text was shown. */
export const keyText = (key: string, values?: TextValues): string =>
  values && Object.values(values).some((value) => value !== "") ? `${key} ${JSON.stringify(values)}` : key;

export interface TestIO extends PackagingIO {
  /** Every line logged, as the run told it. */
  told: LogEntry[];
  /** The run's milestones in order: "build log", "archive {path}", "content". */
  milestones: string[];
}

/** The shell's way out (over whichever backend is installed) with fake images and key texts. */
export function testPackagingIO(over: Partial<PackagingIO> = {}): TestIO {
  const told: LogEntry[] = [];
  const milestones: string[] = [];
  const io = shellPackagingIO({
    text: keyText,
    events: {
      log: (entry) => told.push(entry),
      buildLogStarted: () => milestones.push("build log"),
      archiveChosen: (path) => milestones.push(`archive ${path}`),
      contentStarted: () => milestones.push("content"),
    },
  });
  return { ...io, images: fakeImages, ...over, told, milestones };
}
