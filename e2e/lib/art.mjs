// Helpers for driving image slots in the real app: pictures made on the test's side, files
// chosen through the page's own file chooser (the native GTK dialog, answered by typing a
// path), drops synthesised in the page, mouse drags and keys sent through WebDriver, the
// page's toasts, and pictures decoded by the web view to compare their colours.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { PNG } from "pngjs";
import { dialogWindow, typeIntoChooser } from "./packaging.mjs";

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

/** A PNG of one colour with a lighter square in its middle, so no two pictures look alike. */
export function pngBytes(width, height, [r, g, b]) {
  const png = new PNG({ width, height });
  const inner = (x, y) => x > width / 4 && x < (3 * width) / 4 && y > height / 4 && y < (3 * height) / 4;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = (y * width + x) * 4;
      png.data[at] = r;
      png.data[at + 1] = g;
      png.data[at + 2] = b;
      png.data[at + 3] = 255;
      if (!inner(x, y)) continue;
      png.data[at] = (r + 255) >> 1;
      png.data[at + 1] = (g + 255) >> 1;
      png.data[at + 2] = (b + 255) >> 1;
    }
  }
  return PNG.sync.write(png, { deflateLevel: 1 });
}

/** Writes a picture to `path` and answers it as a file to drop: name, type and Base64 bytes. */
export function writePicture(path, width, height, colour) {
  const bytes = pngBytes(width, height, colour);
  writeFileSync(path, bytes);
  return { name: path.split("/").pop(), type: "image/png", base64: bytes.toString("base64") };
}

/**
 * Drops `files` ({ name, type, base64 }) on the element `css` the way a drag from the file
 * manager ends: dragenter, dragover and drop, carrying a DataTransfer with the files. A desktop
 * drag has no scriptable source under Xvfb, so the events are made in the page.
 */
export async function dropFiles(app, css, files) {
  await app.settled(css);
  return app.execute(
    `const transfer = new DataTransfer();
     for (const file of arguments[1]) {
       const bytes = Uint8Array.from(atob(file.base64), (c) => c.charCodeAt(0));
       transfer.items.add(new File([bytes], file.name, { type: file.type }));
     }
     const zone = document.querySelector(arguments[0]);
     return ["dragenter", "dragover", "drop"].map((type) =>
       !zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer })));`,
    css,
    files,
  );
}

/** Clicks `css` once it is scrolled to the middle of the view, clear of the fixed step bar. */
export async function clickCentred(app, css) {
  await app.settled(css);
  await app.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", css);
  await app.click(css);
}

const isVisible = (id) => {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "."]).toString().split("\n").includes(id);
  } catch {
    return false;
  }
};

/**
 * Clicks `trigger`, which opens the page's file chooser, and types `path` into the native
 * dialog until `answered` (a page script given the path) holds. A key sent before the dialog
 * is ready is lost, so the path is typed again while the dialog is still on screen.
 */
export async function chooseFile(app, trigger, path, answered) {
  await clickCentred(app, trigger);
  const id = await dialogWindow();
  for (let attempt = 0; attempt < 3; attempt++) {
    if (isVisible(id)) {
      try {
        await typeIntoChooser(id, path);
      } catch {
        /* the chooser closed meanwhile */
      }
    }
    try {
      return await app.waitFor(answered, { timeout: 10000 }, path);
    } catch {
      /* not answered yet: type again if the chooser is still there */
    }
  }
  throw new Error(`the file chooser did not take ${path}`);
}

/** The texts of the toasts on screen. */
export const toastTexts = (app) =>
  app.execute(`return [...document.querySelectorAll("[data-sonner-toast] [data-title]")].map((t) => t.textContent);`);

/** Waits until a toast reads `text`, then answers every toast text. */
export async function waitForToast(app, text, timeout = 10000) {
  await app.waitFor(
    `return [...document.querySelectorAll("[data-sonner-toast] [data-title]")].some((t) => t.textContent === arguments[0]);`,
    { timeout },
    text,
  );
  return toastTexts(app);
}

async function actions(app, list) {
  await app.request("POST", `/session/${app.sessionId}/actions`, { actions: list });
  await app.request("DELETE", `/session/${app.sessionId}/actions`);
}

/**
 * Runs mouse steps: { type: "move", css } to an element's centre, { type: "move", x, y } by an
 * offset from where the pointer is, or any WebDriver pointer action (down, up, pause).
 */
async function pointerPath(app, steps) {
  const pointer = [];
  for (const step of steps) {
    if (step.type === "move") {
      pointer.push({
        type: "pointerMove",
        origin: step.css ? { [ELEMENT_KEY]: await app.element(step.css) } : "pointer",
        x: step.x ?? 0,
        y: step.y ?? 0,
        duration: step.duration ?? 0,
      });
    } else {
      pointer.push(step);
    }
  }
  await actions(app, [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: pointer }]);
}

/**
 * Drags the element `from` onto the element `to` as a person does: press, hold still for
 * `holdMs`, then move there in small steps and release.
 */
export async function dragOnto(app, from, to, { holdMs = 300 } = {}) {
  await app.settled(from);
  await app.settled(to);
  const [a, b] = await app.execute(
    `return [arguments[0], arguments[1]].map((css) => {
       const r = document.querySelector(css).getBoundingClientRect();
       return [r.x + r.width / 2, r.y + r.height / 2];
     });`,
    from,
    to,
  );
  const steps = [{ type: "move", css: from }, { type: "pointerDown", button: 0 }, { type: "pause", duration: holdMs }];
  // Relative moves, each a twelfth of the way, rounded so that they add up to the whole.
  const count = 12;
  const along = (axis, i) => Math.round(((b[axis] - a[axis]) * i) / count);
  for (let i = 1; i <= count; i++) {
    steps.push({ type: "move", x: along(0, i) - along(0, i - 1), y: along(1, i) - along(1, i - 1), duration: 40 });
  }
  steps.push({ type: "pause", duration: 250 }, { type: "pointerUp", button: 0 });
  await pointerPath(app, steps);
}

/** Presses the mouse on `css`, moves it by `dx` pixels across, and releases it. */
export async function mouseDrag(app, css, dx) {
  await app.settled(css);
  const steps = [{ type: "move", css }, { type: "pointerDown", button: 0 }];
  for (let i = 0; i < 5; i++) steps.push({ type: "move", x: Math.round(dx / 5), y: 0, duration: 30 });
  steps.push({ type: "pointerUp", button: 0 });
  await pointerPath(app, steps);
}

/** Sends one key press to the page (WebDriver key codes, such as "\uE014" for ArrowRight). */
export const pressKey = (app, key) =>
  actions(app, [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: key }, { type: "keyUp", value: key }] }]);

export const KEYS = { arrowLeft: "\uE012", arrowRight: "\uE014", escape: "\uE00C" };

/**
 * Decodes pictures in the web view: each source is an image URL or Base64 JPEG bytes. Answers,
 * per picture, its size and the colour at a tenth of its width and height (outside the lighter
 * middle square).
 */
export async function pictureColours(app, sources) {
  return app.executeAsync(
    `const read = async (source) => {
       const url = source.startsWith("data:") || source.startsWith("blob:") || source.includes("://")
         ? source : "data:image/jpeg;base64," + source;
       const image = new Image();
       image.crossOrigin = "anonymous";
       image.src = url;
       await image.decode();
       const canvas = document.createElement("canvas");
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const ctx = canvas.getContext("2d");
       ctx.drawImage(image, 0, 0);
       const [r, g, b] = ctx.getImageData(Math.floor(canvas.width / 10), Math.floor(canvas.height / 10), 1, 1).data;
       return { width: canvas.width, height: canvas.height, colour: [r, g, b] };
     };
     const out = [];
     for (const source of __args[0]) out.push(await read(source));
     return out;`,
    sources,
  );
}

/** Whether two colours differ by at most `tolerance` in each channel (JPEG shifts them a little). */
export const sameColour = (a, b, tolerance = 12) => a.every((value, i) => Math.abs(value - b[i]) <= tolerance);
