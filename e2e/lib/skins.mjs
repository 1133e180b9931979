// Helpers for driving the skin pack screen in the real app: rows dragged with the pointer,
// packages saved from the window bar, and a look at the pixels of a screenshot.
import { existsSync, readFileSync } from "node:fs";
import { PNG } from "pngjs";
import { answerSaveDialog } from "./packaging.mjs";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

/** "Save Unfinished Package" from the window bar, `path` typed into the native save dialog. */
export async function saveUnfinishedPackage(app, path) {
  await app.click('[data-testid="menu-file"]');
  await app.click('[data-testid="menu-item-save-unfinished"]');
  await answerSaveDialog(path);
  await app.waitFor(
    "return window.__stowmarkTest.store.useAppStore.getState().outputZipFile === arguments[0];",
    { timeout: 60000 },
    path,
  );
  if (!existsSync(path)) throw new Error(`no archive at ${path}`);
}

/**
 * Drags the element `from` onto the element `to` with the mouse, in small steps, as a person
 * does: a drag library starts only after the pointer has moved a little while pressed.
 */
export async function dragOnto(app, from, to) {
  const origin = async (css) => ({ [ELEMENT_KEY]: await app.element(css) });
  const start = await origin(from);
  const end = await origin(to);
  const steps = [];
  for (let i = 1; i <= 6; i++) steps.push({ type: "pointerMove", duration: 60, origin: "pointer", x: 0, y: 3 });
  await app.request("POST", `/session/${app.sessionId}/actions`, {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", duration: 0, origin: start, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          ...steps,
          { type: "pointerMove", duration: 400, origin: end, x: 0, y: 6 },
          { type: "pause", duration: 300 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  });
  await app.request("DELETE", `/session/${app.sessionId}/actions`);
}

/** The element's box in the page, in CSS pixels (the screenshots' pixels at scale 1). */
export const rectOf = (app, css) =>
  app.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };", css);

/**
 * The share of the pixels inside `rect` of a screenshot whose colour is not `background`
 * ([r, g, b], each channel within `tolerance`): how much the preview draws over its ground.
 */
export function drawnShare(pngFile, rect, background, tolerance = 12) {
  const png = PNG.sync.read(readFileSync(pngFile));
  let drawn = 0;
  let total = 0;
  const x0 = Math.max(0, Math.round(rect.x));
  const y0 = Math.max(0, Math.round(rect.y));
  const x1 = Math.min(png.width, Math.round(rect.x + rect.width));
  const y1 = Math.min(png.height, Math.round(rect.y + rect.height));
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const at = (y * png.width + x) * 4;
      const off = [0, 1, 2].some((c) => Math.abs(png.data[at + c] - background[c]) > tolerance);
      if (off) drawn++;
      total++;
    }
  }
  return total ? drawn / total : 0;
}
