// The app's one busy mark: a turning ring. "current" draws it in the text colour around it;
// "brand" draws a white track with the raspberry arc, for busy covers over images; "accent" a
// track in the text colour with the raspberry arc, for the loading toast. `label`
// names it for assistive technology when it stands alone. A `still` ring does not turn: where
// one mark already moves for a job (the import's progress bar), the others beside it stand
// still, as every moving mark costs frames the web view paints without a GPU.
import { cn } from "./cn";
import { useTimelineAligned } from "./useTimelineAligned";

export function Spinner({
  size = 20,
  className,
  label,
  tone = "current",
  still = false,
}: {
  size?: number;
  className?: string;
  label?: string;
  tone?: "current" | "brand" | "accent";
  still?: boolean;
}) {
  const brand = tone === "brand";
  const ref = useTimelineAligned<SVGSVGElement>();
  return (
    <svg
      ref={ref}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      className={cn(!still && "animate-spin", className)}
      role={label ? "img" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    >
      <circle
        cx="12"
        cy="12"
        r="9"
        stroke={brand ? "white" : "currentColor"}
        strokeOpacity={brand ? 0.35 : 0.25}
        strokeWidth="3"
        fill="none"
      />
      <path d="M21 12a9 9 0 0 0-9-9" stroke={tone === "current" ? "currentColor" : "#c71b77"} strokeWidth="3" fill="none" strokeLinecap="round" />
    </svg>
  );
}
