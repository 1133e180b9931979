// Icons of the import dialog that the shared icon set lacks, drawn on the same 24 x 24 grid,
// and the status mark of one imported item.
import type { ReactNode } from "react";
import { ImportStatus } from "../../../store/importState";
import { cn } from "../../components/cn";
import { CheckIcon, icon } from "../../components/icons";
import { Spinner } from "../../components/Spinner";

export { Spinner };

export const UndoIcon = icon(
  <>
    <path d="M9 14L4 9l5-5" />
    <path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />
  </>,
  "UndoIcon",
);

export const FileIcon = icon(
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5" />
  </>,
  "FileIcon",
);

export const MountainIcon = icon(
  <>
    <path d="M3 19l6-10 4 6 3-4 5 8z" />
    <circle cx="17" cy="6" r="1.6" />
  </>,
  "MountainIcon",
);

export const SparkWorldIcon = icon(
  <>
    <circle cx="11" cy="13" r="7" />
    <path d="M4 13h14M11 6a11 11 0 0 1 0 14M11 6a11 11 0 0 0 0 14" />
    <path d="M19 2v4M17 4h4" />
  </>,
  "SparkWorldIcon",
);

export const GearsIcon = icon(
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1" />
  </>,
  "GearsIcon",
);

export const LayersIcon = icon(
  <>
    <path d="M12 3l9 5-9 5-9-5z" />
    <path d="M3 13l9 5 9-5" />
  </>,
  "LayersIcon",
);

const STATUS_NAMES: Record<ImportStatus, string> = {
  [ImportStatus.IMPORTING]: "importing",
  [ImportStatus.IMPORTED]: "imported",
  [ImportStatus.NOT_ALLOWED_TO_IMPORT]: "skipped",
  [ImportStatus.ERROR_WHILE_IMPORTING]: "error",
};

const MinusIcon = icon(<path d="M6 12h12" />, "MinusIcon");
const CrossIcon = icon(<path d="M7 7l10 10M17 7L7 17" />, "CrossIcon");

/**
 * A still ring while importing (the progress bar below moves for the whole import), green check
 * when imported, grey minus when skipped, red cross otherwise.
 */
export function StatusMark({ status, testId }: { status: ImportStatus; testId?: string }) {
  const name = STATUS_NAMES[status] ?? "error";
  const box = "flex h-7 w-7 items-center justify-center rounded-full border-2 border-nearly-black";
  let mark: ReactNode;
  switch (status) {
    case ImportStatus.IMPORTING:
      mark = <Spinner size={22} still className="text-white" />;
      break;
    case ImportStatus.IMPORTED:
      mark = (
        <span className={cn(box, "bg-success")}>
          <CheckIcon size={16} strokeWidth={3.2} className="text-white" />
        </span>
      );
      break;
    case ImportStatus.NOT_ALLOWED_TO_IMPORT:
      mark = (
        <span className={cn(box, "bg-slate-500")}>
          <MinusIcon size={16} strokeWidth={3.2} className="text-white" />
        </span>
      );
      break;
    default:
      mark = (
        <span className={cn(box, "bg-destructive")}>
          <CrossIcon size={16} strokeWidth={3.2} className="text-white" />
        </span>
      );
  }
  return (
    <span data-testid={testId} data-status={name} className="flex h-7 w-7 items-center justify-center">
      {mark}
    </span>
  );
}
