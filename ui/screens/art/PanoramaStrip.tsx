// The panorama: a wide picture in a strip that opens centred and pans when dragged with the
// mouse. A hint covers it until the strip is first moved away from its middle, then fades out
// for good. Without a panorama, a drop area and a button that opens its file chooser.
import { useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { FileDropZone } from "../components/FileDropZone";
import { artImageSource } from "../components/packIconRules";
import { ART_FORMATS, BusyCover, MouseIcon, showRefusal } from "./artParts";
import { isAwayFromMiddle, middleOffset, panOffset } from "./panoramaScroll";
import { useSlotChooser } from "./useSlotChooser";

interface Pan {
  startX: number;
  startScroll: number;
}

function PanoramaView({ source }: { source: string }) {
  const t = useAppStore((s) => s.t);
  const frame = useRef<HTMLDivElement>(null);
  const pan = useRef<Pan | null>(null);
  const [dragging, setDragging] = useState(false);
  const [hintShown, setHintShown] = useState(true);

  const centre = () => {
    const element = frame.current;
    if (element) element.scrollLeft = middleOffset(element.scrollWidth, element.clientWidth);
  };
  // The image has a fixed size, so the strip can be centred before it has loaded.
  useLayoutEffect(centre, [source]);

  const startPan = (event: MouseEvent) => {
    if (event.button !== 0 || !frame.current) return;
    event.preventDefault();
    pan.current = { startX: event.clientX, startScroll: frame.current.scrollLeft };
    setDragging(true);
  };
  const movePan = (event: MouseEvent) => {
    if (!pan.current || !frame.current) return;
    event.preventDefault();
    frame.current.scrollLeft = panOffset(pan.current.startScroll, pan.current.startX, event.clientX);
  };
  const endPan = () => {
    pan.current = null;
    setDragging(false);
  };

  return (
    <div
      ref={frame}
      data-testid="panorama-frame"
      onMouseDown={startPan}
      onMouseMove={movePan}
      onMouseUp={endPan}
      onMouseLeave={endPan}
      onScroll={(event) => {
        const element = event.currentTarget;
        if (hintShown && isAwayFromMiddle(element.scrollLeft, element.scrollWidth, element.clientWidth)) {
          setHintShown(false);
        }
      }}
      className={cn(
        "relative w-full select-none overflow-x-auto overflow-y-hidden rounded-md border-4 border-nearly-black bg-nearly-black shadow-block scrollbar-thin",
        dragging ? "cursor-grabbing" : "cursor-grab",
      )}
    >
      <img
        data-testid="panorama-image"
        src={source}
        alt={t("project.views.art.panorama")}
        draggable={false}
        onLoad={() => {
          if (hintShown) centre();
        }}
        className="block h-[300px] w-[2000px] max-w-none"
      />
      <div
        data-testid="panorama-hint"
        data-shown={hintShown}
        aria-hidden={!hintShown}
        className={cn(
          "pointer-events-none absolute inset-y-0 left-0 flex w-[2000px] items-center justify-center bg-nearly-black/55 transition-opacity duration-500",
          hintShown ? "opacity-100" : "opacity-0",
        )}
      >
        {/* Kept in the visible part of the strip, which opens centred. */}
        <span className="flex flex-col items-center gap-3 rounded-lg px-6 py-4 text-center text-lg font-bold text-white">
          <MouseIcon size={44} />
          {t("project.views.art.dragToMove")}
        </span>
      </div>
    </div>
  );
}

export function PanoramaStrip() {
  const t = useAppStore((s) => s.t);
  const panorama = useAppStore((s) => s.project?.arts.panorama ?? null);
  const [busy, setBusy] = useState(false);

  async function upload(files: File[]) {
    setBusy(true);
    try {
      const result = await useAppStore.getState().onKeyArtFileChange(files, "panorama", "fileList");
      if (result.success) useAppStore.getState().scheduleSave();
      else showRefusal(t, result, "art-panorama");
    } catch {
      // The action has logged its failure; the strip only stops being busy.
    } finally {
      setBusy(false);
    }
  }

  const chooser = useSlotChooser(t("project.views.art.selectPanorama"), upload);

  async function remove() {
    await useAppStore.getState().deleteArt("panorama");
    useAppStore.getState().scheduleSave();
  }

  const source = panorama ? artImageSource(panorama) : "";
  return (
    <section data-testid="art-panorama" data-filled={!!panorama} className="flex flex-col gap-3">
      <h2 className="text-xl font-bold uppercase tracking-wide text-white drop-shadow">{t("project.views.art.panorama")}</h2>
      {panorama ? (
        <>
          {source ? (
            <PanoramaView source={source} />
          ) : (
            <div className="h-[300px] w-full rounded-md border-4 border-nearly-black bg-slate-400" />
          )}
          <Button variant="raspberry" data-testid="art-delete-panorama" className="w-full" onClick={() => void remove()}>
            {t("project.views.art.deletePanorama")}
          </Button>
        </>
      ) : (
        <>
          <div className="relative" onClick={chooser.host && !busy ? () => void chooser.open() : undefined}>
            <FileDropZone
              ref={chooser.zone}
              id="panorama-dropzone"
              openDialogOnClick={!chooser.host}
              formats={ART_FORMATS}
              aria-label={t("project.views.art.selectPanorama")}
              onUpload={upload}
              className="!aspect-auto h-[300px]"
            />
            {busy && <BusyCover testId="art-busy-panorama" />}
          </div>
          <Button variant="pack" data-testid="art-select-panorama" className="w-full" disabled={busy} onClick={() => void chooser.open()}>
            {t("project.views.art.selectPanorama")}
          </Button>
        </>
      )}
    </section>
  );
}
