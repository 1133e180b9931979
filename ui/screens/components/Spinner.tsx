// The app's one busy mark: a turning ring. "current" draws it in the text colour around it;
// "brand" draws a white track with the raspberry arc, for busy covers over images. `label`
// names it for assistive technology when it stands alone.
import { cn } from "./cn";

export function Spinner({
  size = 20,
  className,
  label,
  tone = "current",
}: {
  size?: number;
  className?: string;
  label?: string;
  tone?: "current" | "brand";
}) {
  const brand = tone === "brand";
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      className={cn("animate-spin", className)}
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
      <path d="M21 12a9 9 0 0 0-9-9" stroke={brand ? "#c71b77" : "currentColor"} strokeWidth="3" fill="none" strokeLinecap="round" />
    </svg>
  );
}
