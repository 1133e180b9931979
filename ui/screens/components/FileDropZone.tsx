// A square button with a plus sign that takes files dropped on it or chosen through its own
// hidden file chooser, sorts them (droppedFiles.ts) and hands the accepted ones to its upload
// action; refused files are reported as error toasts.
//
// A file dropped anywhere else in the window must not be opened by the web view. While at
// least one zone is on screen, the window cancels drag-over and drop itself, and marks the
// place as no drop target; the zones stop those events before they reach the window.
import { forwardRef, useEffect, useImperativeHandle, useRef, useState, type DragEvent } from "react";
import { toast } from "sonner";
import { convertPsdToJpeg } from "../../packaging/images";
import { useAppStore } from "../../store";
import { cn } from "./cn";
import { chooserAccept, sortDroppedFiles } from "./droppedFiles";

export interface FileDropZoneProps {
  /** The hidden file chooser's id; the zone's test id is "drop-zone-" and this id. */
  id: string;
  formats?: readonly string[];
  countLimit?: number;
  openDialogOnClick?: boolean;
  allowPsd?: boolean;
  /** Drawn half transparent; ignores clicks, keys and drops. */
  disabled?: boolean;
  onUpload(files: File[]): void | Promise<void>;
  onDragEnter?(): void;
  onDragLeave?(): void;
  onDrop?(files: File[]): void;
  className?: string;
  "aria-label"?: string;
}

export interface FileDropZoneHandle {
  /** Opens the zone's file chooser. */
  open(): void;
}

let zonesOnScreen = 0;

function refuseWindowDrop(event: globalThis.DragEvent): void {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
}

/** Keeps the window from opening dropped files while a zone is mounted. */
function guardWindow(): () => void {
  if (zonesOnScreen++ === 0) {
    window.addEventListener("dragover", refuseWindowDrop);
    window.addEventListener("drop", refuseWindowDrop);
  }
  return () => {
    if (--zonesOnScreen === 0) {
      window.removeEventListener("dragover", refuseWindowDrop);
      window.removeEventListener("drop", refuseWindowDrop);
    }
  };
}

function PlusSign() {
  return (
    <svg width="48" height="48" viewBox="0 0 24 24" aria-hidden="true" className="text-nearly-black/70">
      <path d="M12 5v14M5 12h14" stroke="currentColor" strokeWidth="3" strokeLinecap="round" />
    </svg>
  );
}

function FileStack() {
  return (
    <svg width="72" height="72" viewBox="0 0 24 24" fill="none" aria-hidden="true" data-testid="drop-zone-highlight">
      <path d="M8 3h7l4 4v10a1 1 0 0 1-1 1H8a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z" fill="white" stroke="#0c1624" strokeWidth="1.6" strokeLinejoin="round" />
      <path d="M15 3v4h4" stroke="#0c1624" strokeWidth="1.6" strokeLinejoin="round" />
      <path d="M4 7v13a1 1 0 0 0 1 1h10" stroke="#0c1624" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}

export const FileDropZone = forwardRef<FileDropZoneHandle, FileDropZoneProps>(function FileDropZone(
  {
    id,
    formats,
    countLimit,
    openDialogOnClick = true,
    allowPsd = true,
    disabled = false,
    onUpload,
    onDragEnter,
    onDragLeave,
    onDrop,
    className,
    "aria-label": ariaLabel,
  },
  ref,
) {
  const t = useAppStore((s) => s.t);
  const chooser = useRef<HTMLInputElement>(null);
  const [highlighted, setHighlighted] = useState(false);
  // Entering a child of the zone fires a leave on the zone itself; only the outermost pair counts.
  const depth = useRef(0);

  useEffect(guardWindow, []);
  useImperativeHandle(
    ref,
    () => ({
      open: () => {
        if (!disabled) chooser.current?.click();
      },
    }),
    [disabled],
  );

  async function handle(files: File[]) {
    if (!files.length) return;
    const outcome = await sortDroppedFiles(files, { formats, countLimit, allowPsd }, t, convertPsdToJpeg);
    for (const error of outcome.errors) toast.error(error);
    if (outcome.accepted.length) await onUpload(outcome.accepted);
  }

  /** Takes the event for the zone, so the window's own refusal does not see it. */
  const claim = (event: DragEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };

  const endHighlight = () => {
    depth.current = 0;
    setHighlighted(false);
  };

  return (
    <>
      <button
        type="button"
        data-testid={`drop-zone-${id}`}
        aria-label={ariaLabel}
        aria-disabled={disabled || undefined}
        onClick={() => {
          if (!disabled && openDialogOnClick) chooser.current?.click();
        }}
        onDragEnter={(event) => {
          if (disabled) return;
          claim(event);
          if (depth.current++ === 0) {
            setHighlighted(true);
            onDragEnter?.();
          }
        }}
        onDragOver={(event) => {
          if (disabled) return;
          claim(event);
          event.dataTransfer.dropEffect = "copy";
        }}
        onDragLeave={(event) => {
          if (disabled) return;
          claim(event);
          if (depth.current > 0 && --depth.current === 0) {
            setHighlighted(false);
            onDragLeave?.();
          }
        }}
        onDrop={(event) => {
          if (disabled) return;
          claim(event);
          endHighlight();
          const files = Array.from(event.dataTransfer.files ?? []);
          onDrop?.(files);
          void handle(files);
        }}
        className={cn(
          "relative flex aspect-square w-full items-center justify-center rounded-md border-4 border-dashed border-nearly-black/40 bg-slate-300 transition-colors",
          !disabled && "hover:bg-slate-200 focus-visible:outline focus-visible:outline-2 focus-visible:outline-white",
          highlighted && "border-solid border-nearly-black",
          disabled && "cursor-not-allowed opacity-50",
          className,
        )}
      >
        <PlusSign />
        {highlighted && (
          <span className="pointer-events-none absolute inset-0 flex items-center justify-center bg-white/60">
            <FileStack />
          </span>
        )}
      </button>
      <input
        ref={chooser}
        id={id}
        type="file"
        hidden
        tabIndex={-1}
        accept={chooserAccept(formats)}
        multiple={countLimit !== 1}
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          // Choosing the same file again must fire a change too.
          event.target.value = "";
          void handle(files);
        }}
      />
    </>
  );
});
