// Small pieces the art screen's slots share: the refusal toast, the busy spinner, its icons.
import { toast } from "sonner";
import type { ActionResult } from "../../model/results";
import { icon } from "../components/icons";
import { Spinner as SharedSpinner } from "../components/Spinner";

/** The drop areas of the art screen take these; Photoshop documents arrive flattened. */
export const ART_FORMATS: readonly string[] = ["png", "jpg", "jpeg", "psd"];

type Text = (key: string, values?: Record<string, string>) => string;

/**
 * An art action's refusal as an error toast, its size rule filled in. A toast id makes a refusal
 * repeated on the same slot replace the one before.
 */
export function showRefusal(t: Text, result: ActionResult, id?: string): void {
  const text = t(result.message ?? "bw.unknownError", {
    correctSize: result.correctSize ?? "",
    fileName: result.fileName ?? "",
  });
  toast.error(text, id ? { id, closeButton: true } : { closeButton: true });
}

/** The busy mark over images. */
export function Spinner({ size = 40 }: { size?: number }) {
  return <SharedSpinner size={size} tone="brand" />;
}

/** A spinner over whatever it is placed in (which must be positioned). */
export function BusyCover({ testId, className = "" }: { testId: string; className?: string }) {
  return (
    <span
      data-testid={testId}
      role="status"
      aria-busy="true"
      className={`absolute inset-0 z-10 flex items-center justify-center rounded-md bg-nearly-black/50 ${className}`}
    >
      <Spinner />
    </span>
  );
}

/** A shop front: the favourite badge of a screenshot that becomes store art. */
export const ShopIcon = icon(
  <>
    <path d="M4 9l1.5-5h13L20 9" />
    <path d="M4 9a2.7 2.7 0 0 0 5.3 0 2.7 2.7 0 0 0 5.4 0 2.7 2.7 0 0 0 5.3 0" />
    <path d="M5 11v9h14v-9M10 20v-5h4v5" />
  </>,
  "ShopIcon",
);

export const MouseIcon = icon(
  <>
    <rect x="6" y="3" width="12" height="18" rx="6" />
    <path d="M12 7v4" />
  </>,
  "MouseIcon",
);

export const LightbulbIcon = icon(
  <>
    <path d="M9 18h6M10 21h4" />
    <path d="M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3z" />
  </>,
  "LightbulbIcon",
);
