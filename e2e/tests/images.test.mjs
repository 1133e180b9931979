// Image conversion and skin pixel work in the real web engine: decoding, canvas drawing,
// PNG/JPEG encoding and PSD flattening behave as users will see them.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { PNG } from "pngjs";
import { launchApp } from "../lib/app.mjs";

const requireFromUi = createRequire(new URL("../../ui/package.json", import.meta.url));
const { writePsdBuffer } = requireFromUi("ag-psd");

const assetsDir = new URL("../../assets/images/", import.meta.url);

/** "1" for each opaque pixel of a committed mask, "0" for each transparent one, row-major. */
function maskBits(name) {
  const png = PNG.sync.read(readFileSync(new URL(name, assetsDir)));
  let bits = "";
  for (let i = 3; i < png.data.length; i += 4) bits += png.data[i] === 255 ? "1" : "0";
  return { size: png.width, bits };
}

/** The mask's bits sampled at a larger size by coordinates. */
function scaledBits({ size, bits }, target) {
  let out = "";
  for (let y = 0; y < target; y++) {
    for (let x = 0; x < target; x++) out += bits[Math.floor((y * size) / target) * size + Math.floor((x * size) / target)];
  }
  return out;
}

function rgba(width, height, colourAt) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(colourAt(x, y), (y * width + x) * 4);
  return { width, height, data };
}

const RED = [200, 30, 30, 255];
const BLUE = [20, 40, 220, 255];

/** A 48 × 32 document: a red background layer and a blue 16 × 16 square layer above it. */
function layeredPsd() {
  const inSquare = (x, y) => x >= 24 && x < 40 && y >= 8 && y < 24;
  return writePsdBuffer({
    width: 48,
    height: 32,
    imageData: rgba(48, 32, (x, y) => (inSquare(x, y) ? BLUE : RED)),
    children: [
      { name: "Background", top: 0, left: 0, right: 48, bottom: 32, imageData: rgba(48, 32, () => RED) },
      { name: "Square", top: 8, left: 24, right: 40, bottom: 24, imageData: rgba(16, 16, () => BLUE) },
    ],
  }).toString("base64");
}

// Page helpers, prepended to every script: the modules under test and small canvas tools.
const KIT = `
const { images, skins } = window.__stowmarkTest;
const canvasOf = (w, h) => { const c = document.createElement("canvas"); c.width = w; c.height = h; return c; };
const paint = (w, h, colourAt) => {
  const c = canvasOf(w, h); const ctx = c.getContext("2d"); const d = ctx.createImageData(w, h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) { const p = colourAt(x, y); if (p) d.data.set(p, (y * w + x) * 4); }
  ctx.putImageData(d, 0, 0); return c;
};
const fileOf = async (canvas, name, type = "image/png") => {
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, type, 1));
  return new File([blob], name, { type });
};
const pixelsOf = (source) => {
  const c = canvasOf(source.width, source.height); const ctx = c.getContext("2d");
  ctx.drawImage(source, 0, 0); return ctx.getImageData(0, 0, c.width, c.height).data;
};
const decode = async (blob) => {
  const img = await images.loadImage(blob); const px = pixelsOf(img); URL.revokeObjectURL(img.src);
  return { width: img.width, height: img.height, px };
};
const at = (image, x, y) => Array.from(image.px.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 4));
const alphaBits = (px) => { let s = ""; for (let i = 3; i < px.length; i += 4) s += px[i] === 0 ? "0" : px[i] === 255 ? "1" : "?"; return s; };
const pattern = (x, y) => [(x * 37) % 256, (y * 53) % 256, (x + y) % 256, 255];
const colourErrors = (px, w) => {
  let n = 0;
  for (let i = 0; i < px.length / 4; i++) {
    if (px[i * 4 + 3] === 0) continue;
    const p = pattern(i % w, Math.floor(i / w));
    if (p.some((v, k) => px[i * 4 + k] !== v)) n++;
  }
  return n;
};
const loadedSkin = async (size, colourAt = pattern) => images.loadImage(await fileOf(paint(size, size, colourAt), "skin.png"));
`;

const near = (actual, expected, tolerance = 12) =>
  actual.length === expected.length && actual.every((v, i) => Math.abs(v - expected[i]) <= tolerance);

describe("images and skins in the web engine", () => {
  let app;
  const run = (body) => app.executeAsync(KIT + body);

  before(async () => {
    app = await launchApp();
    await app.open("/");
    await app.executeAsync(`
      for (let i = 0; i < 200 && !window.__stowmarkTest?.skins; i++) await new Promise((r) => setTimeout(r, 50));
      if (!window.__stowmarkTest?.images || !window.__stowmarkTest?.skins) throw new Error("images and skins are not exposed for tests");
      await window.__stowmarkTest.skins.loadMasks();
      return true;
    `);
  });

  after(async () => {
    await app?.close();
  });

  it("converts to JPEG and PNG at the same size, with the new type and name", async () => {
    const result = await run(`
      const png = await fileOf(paint(37, 23, (x) => x < 18 ? [250, 200, 0, 255] : [0, 90, 180, 255]), "archive.old.png");
      const jpg = await images.convertToJpg(png);
      const named = await images.convertToJpg(png, "defaultPartnerArt.jpg");
      const backToPng = await images.convertToPng(new File([jpg], "photo.jpeg", { type: "image/jpeg" }));
      const jpgPixels = await decode(jpg);
      const pngPixels = await decode(backToPng);
      return {
        jpg: [jpg.name, jpg.type, jpgPixels.width, jpgPixels.height, at(jpgPixels, 4, 4), at(jpgPixels, 32, 18)],
        named: [named.name, named.type],
        png: [backToPng.name, backToPng.type, pngPixels.width, pngPixels.height, at(pngPixels, 4, 4)],
        magic: Array.from(new Uint8Array(await backToPng.slice(0, 4).arrayBuffer())),
      };
    `);
    assert.deepEqual(result.jpg.slice(0, 4), ["archive.old.jpg", "image/jpeg", 37, 23]);
    assert.ok(near(result.jpg[4], [250, 200, 0, 255]), `left colour ${result.jpg[4]}`);
    assert.ok(near(result.jpg[5], [0, 90, 180, 255]), `right colour ${result.jpg[5]}`);
    assert.deepEqual(result.named, ["defaultPartnerArt.jpg", "image/jpeg"]);
    assert.deepEqual(result.png.slice(0, 4), ["photo.png", "image/png", 37, 23]);
    assert.ok(near(result.png[4], [250, 200, 0, 255]));
    assert.deepEqual(result.magic, [0x89, 0x50, 0x4e, 0x47]);
  });

  it("turns a transparent PNG into an opaque JPEG of the same size", async () => {
    const result = await run(`
      const clear = await fileOf(paint(20, 10, (x) => x < 10 ? null : [0, 160, 0, 128]), "clear.png");
      const jpg = await images.convertToJpg(clear);
      const decoded = await decode(jpg);
      return { name: jpg.name, type: jpg.type, size: [decoded.width, decoded.height], alphas: [...new Set(alphaBits(decoded.px))] };
    `);
    assert.deepEqual(result, { name: "clear.jpg", type: "image/jpeg", size: [20, 10], alphas: ["1"] });
  });

  it("flattens a layered PSD to a JPEG through its composite image", async () => {
    const result = await run(`
      const bytes = Uint8Array.from(atob(${JSON.stringify(layeredPsd())}), (c) => c.charCodeAt(0));
      const jpg = await images.convertPsdToJpeg(new File([bytes], "Key.PSD", { type: "image/vnd.adobe.photoshop" }));
      const decoded = await decode(jpg);
      return { name: jpg.name, type: jpg.type, size: [decoded.width, decoded.height], background: at(decoded, 4, 4), square: at(decoded, 31, 15) };
    `);
    assert.deepEqual([result.name, result.type, result.size], ["Key.jpg", "image/jpeg", [48, 32]]);
    assert.ok(near(result.background, RED), `background ${result.background}`);
    assert.ok(near(result.square, BLUE), `square ${result.square}`);
  });

  it("downscales a 4000 × 450 panorama to 800 × 450 by squeezing, not cropping", async () => {
    const result = await run(`
      const bands = [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [255, 255, 0, 255], [0, 255, 255, 255]];
      const wide = await fileOf(paint(4000, 450, (x) => bands[Math.floor(x / 800)]), "panorama.png");
      const art = { url_blob_path: URL.createObjectURL(wide), file: wide, path: "/p/panorama.png", virtual_path: "v" };
      const small = await images.downscaleImage(art, 800, 450);
      const asJpeg = await images.downscaleImage(art, 256, 256, "image/jpeg");
      const noFile = await images.downscaleImage({ ...art, file: null }, 40, 20);
      URL.revokeObjectURL(art.url_blob_path);
      const decoded = await decode(small.file);
      return {
        entry: [small.file.name, small.file.type, small.path, small.virtual_path, small.url_blob_path.split(";")[0]],
        size: [decoded.width, decoded.height],
        bands: [80, 240, 400, 560, 720].map((x) => at(decoded, x, 225)),
        jpeg: [asJpeg.file.type, asJpeg.url_blob_path.split(";")[0]],
        noFile: [noFile.file.type, noFile.url_blob_path.split(";")[0]],
      };
    `);
    assert.deepEqual(result.entry, ["panorama.png", "image/png", "/p/panorama.png", "", "data:image/png"]);
    assert.deepEqual(result.size, [800, 450]);
    const expectedBands = [[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255], [255, 255, 0, 255], [0, 255, 255, 255]];
    result.bands.forEach((colour, i) => assert.ok(near(colour, expectedBands[i], 2), `band ${i}: ${colour}`));
    assert.deepEqual(result.jpeg, ["image/jpeg", "data:image/jpeg"]);
    assert.deepEqual(result.noFile, ["image/png", "data:image/png"]);
  });

  it("rejects an undecodable file", async () => {
    const result = await run(`
      try { await images.loadImage(new File([new Uint8Array([1, 2, 3])], "broken.png", { type: "image/png" })); return "loaded"; }
      catch { return "rejected"; }
    `);
    assert.equal(result, "rejected");
  });

  for (const [label, size, isSlim, mask] of [
    ["a classic 64 × 64 skin", 64, false, "steve_x64.png"],
    ["a slim 64 × 64 skin", 64, true, "alex_x64.png"],
    ["a classic 128 × 128 skin", 128, false, "steve_x128.png"],
    ["a slim 128 × 128 skin", 128, true, "alex_x128.png"],
  ]) {
    it(`cleans ${label} down to its layout, colours untouched`, async () => {
      const result = await run(`
        const skin = await loadedSkin(${size});
        const cleaned = skins.cleanUnusedPixels(skin, ${isSlim}, ${size === 64});
        URL.revokeObjectURL(skin.src);
        const px = cleaned.getContext("2d").getImageData(0, 0, cleaned.width, cleaned.height).data;
        return { size: [cleaned.width, cleaned.height], bits: alphaBits(px), colourErrors: colourErrors(px, cleaned.width) };
      `);
      assert.deepEqual(result.size, [size, size]);
      assert.ok(result.bits === maskBits(mask).bits, "opaque pixels are exactly the layout");
      assert.equal(result.colourErrors, 0);
    });
  }

  it("clears the unused head corner (0,0)-(7,7) of a 64 × 64 skin", async () => {
    const bits = await run(`
      const skin = await loadedSkin(64, () => [90, 90, 90, 255]);
      const cleaned = skins.cleanUnusedPixels(skin, false, true);
      return alphaBits(cleaned.getContext("2d").getImageData(0, 0, 8, 8).data);
    `);
    assert.equal(bits, "0".repeat(64));
  });

  it("keeps the fourth arm column with the classic mask and drops it with the slim one", async () => {
    const result = await run(`
      const skin = await loadedSkin(64);
      const column = (isSlim) => {
        const c = skins.cleanUnusedPixels(skin, isSlim, true);
        return { bits: alphaBits(c.getContext("2d").getImageData(55, 20, 1, 12).data), canvas: c };
      };
      const classic = column(false), slim = column(true);
      return {
        classic: classic.bits, slim: slim.bits,
        detected: [await skins.detectSkinType(classic.canvas, true), await skins.detectSkinType(slim.canvas, true)],
      };
    `);
    assert.deepEqual(result, { classic: "1".repeat(12), slim: "0".repeat(12), detected: ["Steve", "Alex"] });
  });

  it("keeps every layout pixel of a 256 × 256 skin", async () => {
    const result = await run(`
      const skin = await loadedSkin(256);
      const cleaned = skins.cleanUnusedPixels(skin, false, false);
      const px = cleaned.getContext("2d").getImageData(0, 0, 256, 256).data;
      return { bits: alphaBits(px), colourErrors: colourErrors(px, 256) };
    `);
    assert.ok(result.bits === scaledBits(maskBits("steve_x128.png"), 256), "opaque pixels are the layout at 256");
    assert.equal(result.colourErrors, 0);
  });

  it("detects the model from the arm probe at (55, 22) and, at 128, (111, 44)", async () => {
    const result = await run(`
      const only = (px, py) => (x, y) => x === px && y === py ? [10, 10, 10, 255] : null;
      const cases = [[64, only(55, 22), true], [64, only(54, 22), true], [128, only(111, 44), false],
                     [128, only(55, 22), false], [64, only(55, 22), false]];
      const answers = [];
      for (const [size, colourAt, is64] of cases) {
        const image = await loadedSkin(size, colourAt);
        answers.push(await skins.detectSkinType(image, is64));
        URL.revokeObjectURL(image.src);
      }
      return answers;
    `);
    // The last case asks for the 128 probe on a 64 image: it lies outside, so slim.
    assert.deepEqual(result, ["Steve", "Alex", "Steve", "Alex", "Alex"]);
  });

  it("serves the built-in skins, which read as their models", async () => {
    const result = await run(`
      const load = (url) => new Promise((resolve, reject) => { const i = new Image(); i.onload = () => resolve(i); i.onerror = reject; i.src = url; });
      const steve = await load(skins.STEVE_SKIN.url_blob_path);
      const alex = await load(skins.ALEX_SKIN.url_blob_path);
      return [steve.width, steve.height, await skins.detectSkinType(steve, true), alex.width, await skins.detectSkinType(alex, true)];
    `);
    assert.deepEqual(result, [64, 64, "Steve", 64, "Alex"]);
  });
});
