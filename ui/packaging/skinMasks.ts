// The four layout masks, decoded once per start and reused for every skin that is cleaned.
import { skinMaskFileName } from "./skinLayout";

const MASK_VARIANTS: ReadonlyArray<{ isSlim: boolean; is64: boolean }> = [
  { isSlim: false, is64: true },
  { isSlim: true, is64: true },
  { isSlim: false, is64: false },
  { isSlim: true, is64: false },
];

const masks = new Map<string, HTMLImageElement>();
let loading: Promise<void> | null = null;

function loadMask(isSlim: boolean, is64: boolean): Promise<void> {
  const fileName = skinMaskFileName(isSlim, is64);
  return new Promise((resolve) => {
    const image = new Image();
    // A mask is published only once decoded, so a cleaning never meets a 0 × 0 mask.
    image.onload = () => {
      masks.set(fileName, image);
      resolve();
    };
    image.onerror = (event) => {
      // Without its mask a skin is packaged uncleaned; a later call tries again.
      console.error(`Failed to load skin mask ${fileName}`, event);
      resolve();
    };
    image.src = `/images/${fileName}`;
  });
}

/**
 * Loads and decodes the four masks. Resolves once every mask has decoded or failed, so
 * packaging can await it; the start-up gate may let it finish in the background. Calls
 * while loading share the same work, and calls after a full load do nothing.
 */
export function loadMasks(): Promise<void> {
  if (MASK_VARIANTS.every(({ isSlim, is64 }) => masks.has(skinMaskFileName(isSlim, is64)))) {
    return Promise.resolve();
  }
  if (!loading) {
    loading = Promise.all(
      MASK_VARIANTS.filter(({ isSlim, is64 }) => !masks.has(skinMaskFileName(isSlim, is64))).map(
        ({ isSlim, is64 }) => loadMask(isSlim, is64),
      ),
    ).then(() => {
      loading = null;
    });
  }
  return loading;
}

/** The decoded mask of a model at 64 × 64 or 128 × 128, or undefined while not loaded. */
export function getSkinMask(isSlim: boolean, is64: boolean): HTMLImageElement | undefined {
  return masks.get(skinMaskFileName(isSlim, is64));
}
