// The preview's view toggles (a box of the form column) and the four background swatches
// under the row. The rules behind the toggles are in skinPose.ts.
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { disabledToggles, type ViewToggle, type ViewToggles } from "./skinPose";

const TOGGLES: ReadonlyArray<[ViewToggle, string]> = [
  ["tPose", "pack.skin.tPose"],
  ["exploded", "pack.skin.exploded"],
  ["bodyLayer", "pack.skin.bodyLayer"],
  ["armorLayer", "pack.skin.armorLayer"],
];

export const BACKGROUND_SWATCHES = ["#FFFFFF", "#40B4D2", "#24326A", "#000000"] as const;

export function SkinPoseController({ toggles, onToggle }: { toggles: ViewToggles; onToggle(toggle: ViewToggle): void }) {
  const t = useAppStore((s) => s.t);
  const disabled = disabledToggles(toggles);
  return (
    <div data-testid="skin-view-toggles" className="grid grid-cols-2 gap-2">
      {TOGGLES.map(([toggle, label]) => (
        <Button
          key={toggle}
          size="sm"
          variant={toggles[toggle] ? "raspberry" : "night-skye"}
          data-testid={`skin-toggle-${toggle}`}
          aria-pressed={toggles[toggle]}
          disabled={disabled[toggle]}
          onClick={() => onToggle(toggle)}
          // A smaller text keeps the longer labels (Spanish, French) inside the button on one line.
          className="!h-8 w-full px-2 !text-xs"
        >
          {t(label)}
        </Button>
      ))}
    </div>
  );
}

export function BackgroundSwatches({ current, onPick }: { current: string; onPick(color: string): void }) {
  const t = useAppStore((s) => s.t);
  return (
    <div data-testid="skin-backgrounds" role="group" aria-label={t("pack.skin.previewBackground")} className="flex justify-center gap-3">
      {BACKGROUND_SWATCHES.map((color) => (
        <button
          key={color}
          type="button"
          data-testid={`skin-background-${color.slice(1)}`}
          aria-label={color}
          aria-pressed={current === color}
          onClick={() => onPick(color)}
          style={{ backgroundColor: color }}
          className={cn(
            "h-8 w-8 rounded-md border-4 border-nearly-black shadow-block transition-transform hover:-translate-y-0.5 focus-visible:outline focus-visible:outline-2 focus-visible:outline-white",
            current === color && "ring-4 ring-raspberry",
          )}
        />
      ))}
    </div>
  );
}
