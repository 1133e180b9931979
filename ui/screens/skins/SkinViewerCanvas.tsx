// The preview column: the 3D viewer on its dark ground, the "Loading Skins..." text while an
// import runs, and a message in place of the model where WebGL is missing.
//
// Each mount makes its own canvas: a viewer disposed on unmount gives its WebGL context up, and
// a canvas whose context was given up cannot be drawn on again (a remount in development does
// exactly that).
import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../../store";
import { createSkinPreview, type SkinPreview } from "./skinViewer";

export const PREVIEW_BACKGROUND = "#24326A";

/**
 * The height of the page's row: 65 % of the window, less on a short window, where the editor's
 * heading and its step bar would otherwise cover the swatches under the row.
 */
export function rowHeight(windowHeight: number): number {
  return Math.round(Math.max(320, Math.min(0.65 * windowHeight, windowHeight - 310)));
}

/** The canvas size for a preview width: 1.3 times as wide, as high as the row. */
export function canvasSize(previewWidth: number, height: number): { width: number; height: number } {
  return { width: Math.round(1.3 * previewWidth), height };
}

export interface SkinViewerCanvasProps {
  previewWidth: number;
  /** The row's height (rowHeight). */
  height: number;
  loading: boolean;
  /** The viewer once it runs; null when it is gone or could not start. */
  onPreview(preview: SkinPreview | null): void;
}

export function SkinViewerCanvas({ previewWidth, height, loading, onPreview }: SkinViewerCanvasProps) {
  const t = useAppStore((s) => s.t);
  const host = useRef<HTMLDivElement>(null);
  const preview = useRef<SkinPreview | null>(null);
  const [unavailable, setUnavailable] = useState(false);
  const onPreviewRef = useRef(onPreview);
  onPreviewRef.current = onPreview;

  useEffect(() => {
    const container = host.current;
    if (!container) return;
    const canvas = document.createElement("canvas");
    canvas.dataset.testid = "skin-preview-canvas";
    canvas.className = "block max-w-full";
    container.appendChild(canvas);
    let created: SkinPreview;
    try {
      created = createSkinPreview(canvas, {
        ...canvasSize(previewWidth, height),
        background: PREVIEW_BACKGROUND,
      });
    } catch (err) {
      canvas.remove();
      useAppStore.getState().addWarn("[skins] [SkinViewerCanvas] → The 3D preview is not available | ", err);
      setUnavailable(true);
      onPreviewRef.current(null);
      return;
    }
    preview.current = created;
    useAppStore.setState({ viewer: created });
    onPreviewRef.current(created);
    return () => {
      preview.current = null;
      onPreviewRef.current(null);
      useAppStore.setState({ viewer: null });
      created.dispose();
      canvas.remove();
    };
    // Created once per visit; later sizes go through setSize below.
  }, []);

  useEffect(() => {
    const size = canvasSize(previewWidth, height);
    preview.current?.setSize(size.width, size.height);
  }, [previewWidth, height]);

  return (
    <div
      data-testid="skin-preview"
      className="relative flex h-full min-h-0 items-center justify-center overflow-hidden rounded-lg border-4 border-nearly-black bg-[rgb(4,8,37)] shadow-block"
    >
      <div ref={host} className="flex items-center justify-center" />
      {unavailable && (
        <p data-testid="skin-preview-unavailable" role="status" className="max-w-sm p-6 text-center text-lg font-bold text-white">
          {t("pack.skin.previewUnavailable")}
        </p>
      )}
      {loading && (
        <div
          data-testid="skin-preview-loading"
          className="absolute inset-0 flex items-center justify-center bg-nearly-black/60 text-2xl font-extrabold uppercase tracking-wide text-white"
        >
          {`${t("pack.skin.loadingSkin")}...`}
        </div>
      )}
    </div>
  );
}
