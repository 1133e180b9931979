// Draws the 24 animation frames of each home-screen tile (128 x 128 PNG, pixel art on a 32 x 32
// grid) into assets/gif/<folder>/<folder>_NN.png.
// Run from ui/: node scripts/generate-tile-frames.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { PNG } from "pngjs";

const GRID = 32;
const SCALE = 4;
const FRAMES = 24;
const OUT = fileURLToPath(new URL("../../assets/gif/", import.meta.url));

const hex = (value) => [parseInt(value.slice(1, 3), 16), parseInt(value.slice(3, 5), 16), parseInt(value.slice(5, 7), 16)];
const INK = hex("#0c1624");

class Canvas {
  constructor() {
    this.pixels = Array.from({ length: GRID * GRID }, () => null);
  }
  set(x, y, color) {
    x = Math.round(x);
    y = Math.round(y);
    if (x >= 0 && y >= 0 && x < GRID && y < GRID) this.pixels[y * GRID + x] = color;
  }
  rect(x, y, w, h, color) {
    for (let j = 0; j < h; j++) for (let i = 0; i < w; i++) this.set(x + i, y + j, color);
  }
  /** A filled rectangle with a one-pixel ink outline. */
  block(x, y, w, h, color) {
    this.rect(x, y, w, h, INK);
    if (w > 2 && h > 2) this.rect(x + 1, y + 1, w - 2, h - 2, color);
  }
  disc(cx, cy, r, color) {
    for (let y = Math.floor(cy - r); y <= cy + r; y++)
      for (let x = Math.floor(cx - r); x <= cx + r; x++) if ((x - cx) ** 2 + (y - cy) ** 2 <= r * r) this.set(x, y, color);
  }
  ring(cx, cy, r, color) {
    this.disc(cx, cy, r + 1, INK);
    this.disc(cx, cy, r, color);
  }
  toPng() {
    const png = new PNG({ width: GRID * SCALE, height: GRID * SCALE });
    for (let y = 0; y < GRID * SCALE; y++)
      for (let x = 0; x < GRID * SCALE; x++) {
        const color = this.pixels[Math.floor(y / SCALE) * GRID + Math.floor(x / SCALE)];
        const at = (y * GRID * SCALE + x) * 4;
        if (color) {
          png.data[at] = color[0];
          png.data[at + 1] = color[1];
          png.data[at + 2] = color[2];
          png.data[at + 3] = 255;
        } else png.data[at + 3] = 0;
      }
    return PNG.sync.write(png);
  }
}

const phase = (f) => (f / (FRAMES - 1)) * Math.PI; // 0 .. pi over the animation
const ease = (f) => 0.5 - Math.cos(phase(f)) / 2; // 0 .. 1, smooth

// A blocky figure that jumps and throws its arms up.
function skinPack(c, f) {
  const lift = Math.round(Math.sin(phase(f) * 2) * -4);
  const arms = ease(f);
  c.rect(4, 27, 24, 2, hex("#0c1624"));
  const y = 6 + lift;
  c.block(11, y, 10, 10, hex("#e8b07a")); // head
  c.rect(12, y + 1, 8, 3, hex("#5a3417")); // hair
  c.rect(13, y + 5, 2, 2, hex("#ffffff"));
  c.rect(17, y + 5, 2, 2, hex("#ffffff"));
  c.set(14, y + 6, hex("#2a64b0"));
  c.set(18, y + 6, hex("#2a64b0"));
  c.block(11, y + 10, 10, 9, hex("#f0b429")); // shirt
  const armY = y + 10 - Math.round(arms * 7);
  c.block(7, armY, 5, 9, hex("#f0b429"));
  c.block(20, armY, 5, 9, hex("#f0b429"));
  c.block(12, y + 18, 4, 6, hex("#3e4e91")); // legs
  c.block(16, y + 18, 4, 6, hex("#3e4e91"));
}

// A landscape where the sun climbs and a tree grows.
function worldIcon(c, f) {
  const t = ease(f);
  c.rect(0, 0, 32, 32, hex("#8fd3f4"));
  const sunX = 26 - t * 18;
  const sunY = 16 - t * 10;
  c.ring(sunX, sunY, 3, hex("#ffd93b"));
  c.rect(0, 21, 32, 11, hex("#6b4a2b"));
  c.rect(0, 20, 32, 3, hex("#3fae5a"));
  c.rect(0, 20, 32, 1, INK);
  for (let x = 2; x < 32; x += 7) c.rect(x, 25 + (x % 3), 2, 2, hex("#57391f"));
  const trunk = Math.round(2 + t * 6);
  c.block(20, 20 - trunk, 3, trunk + 1, hex("#7a5230"));
  const leaves = Math.round(1 + t * 4);
  c.ring(21.5, 20 - trunk - leaves + 1, leaves, hex("#2f8c45"));
}

// A globe whose bands turn while its cubes orbit.
function dynamicWorld(c, f) {
  c.ring(16, 16, 10, hex("#8b5cf6"));
  const shift = (f / FRAMES) * 8;
  for (let y = 7; y <= 25; y++)
    for (let x = 7; x <= 25; x++) {
      if ((x - 16) ** 2 + (y - 16) ** 2 > 100) continue;
      const band = Math.floor((x + shift + Math.sin(y / 3) * 2) / 4) % 2;
      if (band === 0) c.set(x, y, hex("#b497fb"));
    }
  const angle = (f / FRAMES) * Math.PI * 2;
  for (let k = 0; k < 3; k++) {
    const a = angle + (k * Math.PI * 2) / 3;
    c.block(16 + Math.cos(a) * 13 - 2, 16 + Math.sin(a) * 6 - 2, 5, 5, hex(["#f0b429", "#55b0d4", "#c60077"][k]));
  }
}

// A board of texture tiles repainted in a diagonal wave.
function texturePack(c, f) {
  const from = ["#9aa5b1", "#7b8794", "#616e7c", "#8b5e3c"].map(hex);
  const to = ["#ef6c35", "#f0b429", "#3fae5a", "#55b0d4"].map(hex);
  c.rect(3, 3, 26, 26, INK);
  const front = (f / (FRAMES - 1)) * 8;
  for (let j = 0; j < 4; j++)
    for (let i = 0; i < 4; i++) {
      const painted = i + j < front;
      const colors = painted ? to : from;
      const base = colors[(i * 3 + j) % 4];
      c.rect(4 + i * 6, 4 + j * 6, 6, 6, base);
      c.rect(4 + i * 6, 4 + j * 6, 6, 1, colors[(i + j + 1) % 4]);
      c.rect(4 + i * 6 + 2, 4 + j * 6 + 3, 2, 2, colors[(i + 2 * j + 2) % 4]);
      c.rect(4 + i * 6 + 5, 4 + j * 6, 1, 6, INK);
      c.rect(4 + i * 6, 4 + j * 6 + 5, 6, 1, INK);
    }
}

// A head, a grass block and a paint tile meeting in the middle.
function mashup(c, f) {
  const t = ease(f);
  const join = (fromX, fromY, toX, toY) => [fromX + (toX - fromX) * t, fromY + (toY - fromY) * t];
  let [x, y] = join(1, 1, 6, 8);
  c.block(x, y, 10, 10, hex("#e8b07a"));
  c.rect(x + 1, y + 1, 8, 3, hex("#5a3417"));
  c.rect(x + 2, y + 5, 2, 2, hex("#ffffff"));
  c.rect(x + 6, y + 5, 2, 2, hex("#ffffff"));
  [x, y] = join(21, 1, 16, 8);
  c.block(x, y, 10, 10, hex("#6b4a2b"));
  c.rect(x + 1, y + 1, 8, 3, hex("#3fae5a"));
  [x, y] = join(11, 21, 11, 17);
  c.block(x, y, 10, 10, hex("#ef6c35"));
  c.rect(x + 2, y + 2, 3, 3, hex("#f0b429"));
  c.rect(x + 5, y + 5, 3, 3, hex("#55b0d4"));
  if (f >= FRAMES - 4) for (const [sx, sy] of [[4, 4], [27, 5], [26, 27], [5, 26]]) c.rect(sx, sy, 2, 2, hex("#ffffff"));
}

// A gear turning while a puzzle piece slides into its slot.
function addOn(c, f) {
  const angle = (f / FRAMES) * (Math.PI / 2);
  c.ring(11, 11, 6, hex("#c71b77"));
  for (let k = 0; k < 8; k++) {
    const a = angle + (k * Math.PI) / 4;
    c.block(11 + Math.cos(a) * 7 - 1.5, 11 + Math.sin(a) * 7 - 1.5, 4, 4, hex("#c71b77"));
  }
  c.ring(11, 11, 2, hex("#24326a"));
  c.block(14, 16, 14, 12, hex("#3e4e91")); // the slot's board
  c.rect(19, 20, 6, 6, hex("#24326a"));
  const slide = Math.round((1 - ease(f)) * 10);
  const px = 19 + slide;
  const py = 20 - Math.round((1 - ease(f)) * 14);
  c.block(px - 1, py - 1, 8, 8, hex("#f0b429"));
  c.block(px + 2, py - 3, 3, 3, hex("#f0b429"));
}

const TILES = {
  skin_pack: skinPack,
  world_icon: worldIcon,
  dynamic_world: dynamicWorld,
  texture_pack: texturePack,
  mashup,
  add_on: addOn,
};

for (const [folder, draw] of Object.entries(TILES)) {
  const dir = join(OUT, folder);
  mkdirSync(dir, { recursive: true });
  for (let f = 0; f < FRAMES; f++) {
    const canvas = new Canvas();
    draw(canvas, f);
    writeFileSync(join(dir, `${folder}_${String(f).padStart(2, "0")}.png`), canvas.toPng());
  }
  console.log(`wrote ${FRAMES} frames to ${dir}`);
}
