// Converting a batch of images a few at a time (runLimited, ../../shell/runLimited.ts). Each
// conversion decodes a full-size image and draws it on a canvas; starting thirty at once would
// hold thirty full-size canvases and starve the page of its turns, so no more run at once than
// the machine has cores.

/** How many conversions may run at once: the machine's cores, at least one. */
export function conversionLimit(): number {
  const cores = typeof navigator === "undefined" ? undefined : navigator.hardwareConcurrency;
  return Math.max(1, Math.floor(cores || 1));
}
