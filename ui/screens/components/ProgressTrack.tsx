// The track of a progress bar: filled to the share done, or sweeping while the share is unknown
// (before the first report, or a report without a total), so long work never looks frozen.
// The caller draws the step and the amounts above it.
//
// The bar stands over long work that needs the CPU, and without a GPU every frame the web view
// draws is painted and copied by both processes. So the fill jumps to each report (the host
// reports four times a second) instead of gliding between them at the display's rate, and the
// sweep is a stylesheet animation in a dozen steps a second, not a script run every frame.
import { cn } from "./cn";
import { useTimelineAligned } from "./useTimelineAligned";

export function ProgressTrack({
  label,
  fraction,
  className,
}: {
  /** What is in progress, for assistive technology. */
  label: string;
  /** Share done, 0 to 1; null while unknown. */
  fraction: number | null;
  className?: string;
}) {
  const known = fraction !== null;
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuemin={known ? 0 : undefined}
      aria-valuemax={known ? 100 : undefined}
      aria-valuenow={known ? Math.floor(fraction * 100) : undefined}
      data-indeterminate={!known || undefined}
      className={cn("relative overflow-hidden rounded-full border-nearly-black bg-nearly-black/50", className)}
    >
      {known ? (
        <div className="h-full rounded-full bg-raspberry" style={{ width: `${fraction * 100}%` }} />
      ) : (
        <Sweep />
      )}
    </div>
  );
}

function Sweep() {
  const ref = useTimelineAligned<HTMLDivElement>();
  return <div ref={ref} className="absolute inset-y-0 left-0 w-1/3 animate-progress-sweep rounded-full bg-raspberry/80" />;
}
