// Writes the skin masks and the default skins to assets/images/.
// Run from ui/: npx vite-node scripts/generate-skin-images.ts
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { encodePng, renderSkinAssets } from "./skinImages";

const outDir = fileURLToPath(new URL("../../assets/images/", import.meta.url));
mkdirSync(outDir, { recursive: true });
for (const [name, image] of renderSkinAssets()) {
  const path = join(outDir, name);
  writeFileSync(path, encodePng(image));
  console.log(`wrote ${path}`);
}
