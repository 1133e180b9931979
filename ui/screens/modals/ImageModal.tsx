// The image viewer: one picture at the dialog's width; a click zooms it two-fold around the
// pointer, which the zoom then follows. With a list, numbered squares below and the arrow keys
// page through it. The dialog mounts when it opens, so zoom and place start afresh each time.
import { useCallback, useEffect, useState, type MouseEvent } from "react";
import { cn } from "../components/cn";
import { CloseButton, Modal } from "./Modal";
import { useModals } from "./modalState";
import { startIndex, stepIndex, viewerList, ZOOM, zoomOrigin, type ZoomOrigin } from "./imageViewer";

const CENTRE: ZoomOrigin = { x: 50, y: 50 };

export function ImageModal() {
  const { isImageModalOpen, imageSrc, optionalImageList, closeImageModal } = useModals();
  const [list] = useState(() => viewerList(imageSrc, optionalImageList));
  const [index, setIndex] = useState(() => startIndex(imageSrc, list));
  const [zoomed, setZoomed] = useState(false);
  const [origin, setOrigin] = useState<ZoomOrigin>(CENTRE);
  const paged = list.length > 1 || !!optionalImageList?.length;

  const show = useCallback((next: number) => {
    setIndex(next);
    setZoomed(false);
    setOrigin(CENTRE);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
      event.preventDefault();
      setIndex((current) => {
        const next = stepIndex(current, event.key === "ArrowRight" ? 1 : -1, list.length);
        if (next !== current) {
          setZoomed(false);
          setOrigin(CENTRE);
        }
        return next;
      });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [list.length]);

  const follow = (event: MouseEvent<HTMLElement>) => {
    setOrigin(zoomOrigin(event, event.currentTarget.getBoundingClientRect()));
  };

  return (
    <Modal
      isOpen={isImageModalOpen}
      onClose={closeImageModal}
      title=" "
      size="xl"
      testId="image-modal"
      className="h-[85vh] !w-[70vw] 2xl:h-[90vh]"
    >
      <div className="flex min-h-0 flex-1 flex-col gap-4 p-4">
        <div className="flex justify-end">
          <CloseButton onClick={closeImageModal} testId="image-modal-close" />
        </div>
        <div className="flex min-h-0 flex-1 items-center justify-center">
          <div
            data-testid="image-modal-frame"
            data-zoomed={zoomed}
            onClick={(event) => {
              follow(event);
              setZoomed((current) => !current);
            }}
            onMouseMove={zoomed ? follow : undefined}
            className={cn(
              "relative aspect-video max-h-full w-full overflow-hidden rounded-md border-4 border-nearly-black bg-nearly-black",
              zoomed ? "cursor-zoom-out" : "cursor-zoom-in",
            )}
          >
            {list[index] && (
              <img
                data-testid="image-modal-image"
                src={list[index]}
                alt={`${index + 1} / ${list.length}`}
                draggable={false}
                style={{
                  transform: zoomed ? `scale(${ZOOM})` : undefined,
                  transformOrigin: `${origin.x}% ${origin.y}%`,
                }}
                className="h-full w-full select-none object-contain transition-transform duration-200 ease-out"
              />
            )}
          </div>
        </div>
        {paged && (
          <nav className="flex flex-wrap justify-center gap-2" aria-label="Images">
            {list.map((source, i) => (
              <button
                key={`${i}-${source}`}
                type="button"
                data-testid={`image-modal-square-${i + 1}`}
                aria-current={i === index || undefined}
                onClick={() => show(i)}
                className={cn(
                  "flex h-9 w-9 items-center justify-center rounded-md border-4 border-nearly-black text-sm font-bold shadow-block-sm transition-colors",
                  i === index ? "bg-raspberry text-white" : "bg-artic-skye text-white hover:bg-berry-blue",
                )}
              >
                {i + 1}
              </button>
            ))}
          </nav>
        )}
      </div>
    </Modal>
  );
}
