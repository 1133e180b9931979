// Draws one of a tile's 24 preloaded frames onto a canvas covering the tile.
import { useEffect, useMemo, useRef } from "react";
import { FRAME_COUNT, frameUrl } from "./tiles";

function preload(folder: string): HTMLImageElement[] {
  return Array.from({ length: FRAME_COUNT }, (_, i) => {
    const image = new Image();
    image.decoding = "async";
    image.src = frameUrl(folder, i);
    return image;
  });
}

export function TileCanvas({ folder, frame }: { folder: string; frame: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const frames = useMemo(() => preload(folder), [folder]);

  useEffect(() => {
    const element = canvas.current;
    const image = frames[frame];
    if (!element || !image) return;
    const draw = () => {
      // Sized to what is shown, so the pixels stay sharp at any tile size.
      const ratio = window.devicePixelRatio || 1;
      const width = Math.round(element.clientWidth * ratio);
      const height = Math.round(element.clientHeight * ratio);
      if (element.width !== width || element.height !== height) {
        element.width = width;
        element.height = height;
      }
      const context = element.getContext("2d");
      if (!context) return;
      context.imageSmoothingEnabled = false;
      context.clearRect(0, 0, width, height);
      context.drawImage(image, 0, 0, width, height);
    };
    if (image.complete && image.naturalWidth > 0) {
      draw();
      return;
    }
    image.addEventListener("load", draw, { once: true });
    return () => image.removeEventListener("load", draw);
  }, [frames, frame]);

  return <canvas ref={canvas} data-frame={frame} className="absolute inset-0 h-full w-full" />;
}
