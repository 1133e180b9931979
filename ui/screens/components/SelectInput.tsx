// A single-line text field with a list of suggestions under it: the user may pick a listed
// option or type any text. Typing narrows the list to the options that contain the text;
// in version mode only digits and dots can be typed, and the danger warning says whether the
// text is not a version at all or a version that is not listed.
//
// Leaving the field closes the list only after BLUR_CLOSE_MS, so a press on a suggestion that
// lands while focus moves away still picks it.
import { useEffect, useId, useRef, useState } from "react";
import { useAppStore } from "../../store";
import { cn } from "./cn";
import { FIELD_CLASS } from "./Input";
import { useDraftText } from "./useDraftText";
import { isVersionInput, sameVersion, versionProblem } from "./versionText";

export const BLUR_CLOSE_MS = 200;

export interface SelectInputProps {
  options: readonly string[];
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  /** Draws the warning triangle (and, in version mode, the warning line). */
  danger?: boolean;
  /** Digits and dots only; the shown text stays as typed while it stands for the same version. */
  versionMode?: boolean;
  id?: string;
  placeholder?: string;
  className?: string;
  "data-testid"?: string;
}

function WarningTriangle() {
  return (
    <svg width="22" height="22" viewBox="0 0 24 24" aria-hidden="true" data-testid="select-input-danger">
      <path d="M12 3L2 21h20z" fill="#d7b900" stroke="#0c1624" strokeWidth="2" strokeLinejoin="round" />
      <path d="M12 10v5M12 18v.5" stroke="#0c1624" strokeWidth="2.4" strokeLinecap="round" />
    </svg>
  );
}

/** The options that contain `text`, without letter case; all of them before any typing. */
function suggestionsFor(options: readonly string[], filter: string | null): readonly string[] {
  if (filter === null) return options;
  const needle = filter.toLowerCase();
  return options.filter((option) => option.toLowerCase().includes(needle));
}

export function SelectInput({
  options,
  value,
  onChange,
  disabled = false,
  danger = false,
  versionMode = false,
  id,
  placeholder,
  className,
  "data-testid": testId,
}: SelectInputProps) {
  const t = useAppStore((s) => s.t);
  const [text, setText] = useDraftText(value, versionMode ? sameVersion : undefined);
  const [filter, setFilter] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ownId = useId();
  const fieldId = id ?? ownId;
  const listId = `${fieldId}-suggestions`;

  const cancelClose = () => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };
  useEffect(() => cancelClose, []);

  const type = (next: string) => {
    if (versionMode && !isVersionInput(next)) return;
    setText(next);
    onChange(next);
    setFilter(next);
    setOpen(true);
  };

  const choose = (option: string) => {
    cancelClose();
    setText(option);
    onChange(option);
    setOpen(false);
  };

  const suggestions = suggestionsFor(options, filter);
  const showList = open && !disabled && suggestions.length > 0;
  const warning = danger && versionMode ? t(versionProblem(text)) : null;

  return (
    <div className={cn("relative", className)}>
      <div className="relative">
        <input
          id={fieldId}
          data-testid={testId}
          type="text"
          role="combobox"
          autoComplete="off"
          aria-expanded={showList}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-invalid={danger || undefined}
          inputMode={versionMode ? "decimal" : undefined}
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(event) => type(event.target.value)}
          onFocus={() => {
            cancelClose();
            setOpen(true);
          }}
          onBlur={() => {
            cancelClose();
            closeTimer.current = setTimeout(() => {
              closeTimer.current = null;
              setOpen(false);
            }, BLUR_CLOSE_MS);
          }}
          onKeyDown={(event) => {
            if (event.key === "Escape") setOpen(false);
          }}
          className={cn(FIELD_CLASS, "h-10", danger && "pr-10")}
        />
        {danger && (
          <span className="pointer-events-none absolute right-2 top-1/2 -translate-y-1/2">
            <WarningTriangle />
          </span>
        )}
      </div>
      {warning && (
        <p role="alert" className="mt-1 text-sm font-bold text-shape-yellow">
          {warning}
        </p>
      )}
      {showList && (
        <ul
          id={listId}
          role="listbox"
          className="scrollbar-thin absolute left-0 right-0 z-20 mt-1 max-h-[20vh] overflow-y-auto rounded-md border-4 border-nearly-black bg-white text-nearly-black shadow-block"
        >
          {suggestions.map((option) => (
            <li
              key={option}
              role="option"
              aria-selected={option === text}
              onMouseDown={(event) => {
                // The field keeps focus; the press decides, not the click that may follow a blur.
                event.preventDefault();
                choose(option);
              }}
              className={cn("cursor-pointer px-3 py-1 hover:bg-slate-200", option === text && "font-bold")}
            >
              {option}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
