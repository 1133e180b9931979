// One pack-type tile: its label strip, its animation, and its enabled and active looks.
import { useAppStore } from "../../store";
import { cn } from "../components/cn";
import { TileCanvas } from "./TileCanvas";
import type { TileDefinition, TileState } from "./tiles";
import { useTileAnimation } from "./useTileAnimation";

export interface PackTileProps {
  tile: TileDefinition;
  state: TileState;
  onSelect(wasActive: boolean): void;
}

export function PackTile({ tile, state, onSelect }: PackTileProps) {
  const t = useAppStore((s) => s.t);
  const animation = useTileAnimation(state.active, state.partOfCombination);
  const { enabled, active, combinable } = state;

  return (
    <div className={cn("flex flex-col", !enabled && "cursor-not-allowed opacity-50")}>
      <div
        className={cn(
          "mb-[-4px] truncate rounded-t-md border-4 border-nearly-black px-2 py-0.5 text-center text-sm font-extrabold uppercase tracking-wide",
          active ? "bg-raspberry text-white" : "bg-night-skye text-white",
          !combinable && "text-white/40",
        )}
      >
        {t(tile.label)}
      </div>
      <button
        type="button"
        data-testid={`tile-${tile.type}`}
        data-active={active || undefined}
        data-part={state.partOfCombination || undefined}
        data-frame={animation.frame}
        aria-pressed={active}
        aria-label={t(tile.label)}
        disabled={!enabled}
        onPointerEnter={animation.onPointerEnter}
        onPointerLeave={animation.onPointerLeave}
        onClick={() => {
          const wasActive = active;
          animation.onToggle(wasActive);
          onSelect(wasActive);
        }}
        className={cn(
          "relative aspect-square w-full overflow-hidden rounded-b-md border-4 border-nearly-black shadow-block transition-[transform,background-color] duration-150 disabled:pointer-events-none",
          active ? tile.accent : "bg-artic-skye hover:-translate-y-0.5",
        )}
      >
        <TileCanvas folder={tile.folder} frame={animation.frame} />
      </button>
    </div>
  );
}
