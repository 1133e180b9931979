import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The pages are served by the host from its own scheme at the origin root, so asset URLs
// are absolute ("/assets/..."); `assets/` of the repository is copied in as static files.
export default defineConfig({
  plugins: [react()],
  base: "/",
  publicDir: "../assets",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "safari15",
    chunkSizeWarningLimit: 4096,
    rollupOptions: { input: { main: "index.html", notFound: "404.html" } },
  },
  test: {
    globals: true,
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    environment: "node",
  },
});
