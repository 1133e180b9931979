// One marketing screenshot of the grid: the picture (a click opens the viewer), the shop badge
// of a favourite, and its Favorite and Delete buttons. The whole card is the drag handle.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { ArtEntry } from "../../model/types";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { artImageSource } from "../components/packIconRules";
import { BusyCover, ShopIcon } from "./artParts";

export interface ScreenshotCardProps {
  id: string;
  entry: ArtEntry;
  /** Position in the grid, from 0. */
  index: number;
  onOpen(): void;
  onFavourite(): void;
  onDelete(): void;
}

export function ScreenshotCard({ id, entry, index, onOpen, onFavourite, onDelete }: ScreenshotCardProps) {
  const t = useAppStore((s) => s.t);
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id });
  const source = artImageSource(entry);
  const favourite = !!entry.favorite;

  return (
    <div
      ref={setNodeRef}
      data-testid={`screenshot-card-${index}`}
      data-id={id}
      data-favorite={favourite}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      className={cn(
        "flex touch-none select-none flex-col gap-2 rounded-lg border-4 border-nearly-black bg-night-skye p-2 shadow-block outline-none focus-visible:ring-4 focus-visible:ring-white",
        isDragging && "relative z-20 opacity-80 shadow-[8px_8px_0_0_rgb(12,22,36)]",
      )}
      {...attributes}
      {...listeners}
    >
      <div className="relative">
        {source ? (
          <img
            data-testid={`screenshot-image-${index}`}
            src={source}
            alt={`Marketing Art N°${index + 1}`}
            draggable={false}
            onClick={onOpen}
            className="aspect-video w-full cursor-zoom-in rounded-md border-2 border-nearly-black bg-nearly-black object-cover"
          />
        ) : (
          <div className="aspect-video w-full rounded-md border-2 border-nearly-black bg-slate-400" />
        )}
        {favourite && (
          <span
            data-testid={`screenshot-favorite-badge-${index}`}
            title={t("project.favorite")}
            className="absolute right-2 top-2 flex h-9 w-9 items-center justify-center rounded-md border-2 border-nearly-black bg-shape-yellow text-nearly-black shadow-block-sm"
          >
            <ShopIcon size={20} />
          </span>
        )}
        <span className="absolute bottom-2 left-2 rounded bg-nearly-black/70 px-2 py-0.5 text-sm font-bold text-white">
          {index + 1}
        </span>
      </div>
      <div className="grid grid-cols-2 gap-2">
        <Button
          variant={favourite ? "accent" : "default"}
          size="sm"
          data-testid={`screenshot-favorite-${index}`}
          aria-pressed={favourite}
          onClick={onFavourite}
        >
          {t(favourite ? "project.ounfavorite" : "project.favorite")}
        </Button>
        <Button variant="raspberry" size="sm" data-testid={`screenshot-delete-${index}`} onClick={onDelete}>
          {t("project.delete")}
        </Button>
      </div>
    </div>
  );
}

export type PendingState = "waiting" | "converting" | "converted" | "refused";

export interface PendingShot {
  key: string;
  name: string;
  state: PendingState;
  preview?: string;
}

/** A file of a batch that is still being converted or stored: busy until the batch lands. */
export function PendingScreenshotCard({ shot }: { shot: PendingShot }) {
  return (
    <div
      data-testid="screenshot-pending"
      data-state={shot.state}
      aria-busy="true"
      className="flex flex-col gap-2 rounded-lg border-4 border-nearly-black bg-night-skye/80 p-2 shadow-block"
    >
      <div className="relative">
        {shot.preview ? (
          <img src={shot.preview} alt="" draggable={false} className="aspect-video w-full rounded-md border-2 border-nearly-black object-cover" />
        ) : (
          <div className="aspect-video w-full rounded-md border-2 border-nearly-black bg-slate-500" />
        )}
        <BusyCover testId="screenshot-pending-busy" className={shot.preview ? "bg-nearly-black/30" : undefined} />
      </div>
      <p className="truncate px-1 text-sm font-semibold text-white/90" title={shot.name}>
        {shot.name}
      </p>
    </div>
  );
}
