// The track of a progress bar: filled to the share done, or sweeping while the share is unknown
// (before the first report, or a report without a total), so long work never looks frozen.
// The caller draws the step and the amounts above it.
import { motion } from "framer-motion";
import { cn } from "./cn";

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
        <div
          className="h-full rounded-full bg-raspberry transition-[width] duration-300 ease-out"
          style={{ width: `${fraction * 100}%` }}
        />
      ) : (
        <motion.div
          className="absolute inset-y-0 left-0 w-1/3 rounded-full bg-raspberry/80"
          initial={{ x: "-100%" }}
          animate={{ x: "300%" }}
          transition={{ duration: 1.4, ease: "easeInOut", repeat: Infinity }}
        />
      )}
    </div>
  );
}
