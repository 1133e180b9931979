// A list of short texts edited as chips: Enter or paste adds, Backspace removes, arrows move.
import { useRef, useState, type ClipboardEvent, type KeyboardEvent } from "react";
import { cn } from "../components/cn";
import { CloseIcon } from "../components/icons";
import { tagsFromPaste, withTags } from "./tagsText";

export interface TagsInputProps {
  value: string[];
  onChange(list: string[]): void;
  placeholder?: string;
  testId?: string;
}

export function TagsInput({ value, onChange, placeholder, testId = "tags-input" }: TagsInputProps) {
  const [text, setText] = useState("");
  const [active, setActive] = useState<number | null>(null);
  const input = useRef<HTMLInputElement>(null);

  const change = (next: string[]) => {
    if (next !== value) onChange(next);
  };

  const removeAt = (index: number) => {
    change(value.filter((_, i) => i !== index));
    setActive(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const atStart = field.selectionStart === 0 && field.selectionEnd === 0;
    const wholeSelected = field.value.length > 0 && field.selectionStart === 0 && field.selectionEnd === field.value.length;
    switch (event.key) {
      case "Enter": {
        event.preventDefault();
        const tag = text.trim();
        if (tag) change(withTags(value, [tag]));
        setText("");
        return;
      }
      case "Backspace":
      case "Delete":
        if (active !== null) {
          event.preventDefault();
          removeAt(active);
        } else if (value.length > 0 && (field.value === "" || wholeSelected) && field.selectionStart === 0) {
          // A wholly selected text is still deleted by the key's default action.
          if (!wholeSelected) event.preventDefault();
          removeAt(value.length - 1);
        }
        return;
      case "ArrowLeft":
        if (active !== null) {
          event.preventDefault();
          setActive(Math.max(0, active - 1));
        } else if (atStart && value.length > 0) {
          event.preventDefault();
          setActive(value.length - 1);
        }
        return;
      case "ArrowRight":
        if (active !== null) {
          event.preventDefault();
          setActive(active + 1 < value.length ? active + 1 : null);
        }
        return;
      case "Escape":
        if (active !== null) setActive(null);
        else if (value.length > 0) setActive(value.length - 1);
        // The chips own Escape here; the dialog around them stays open.
        event.stopPropagation();
        event.preventDefault();
        return;
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    change(withTags(value, tagsFromPaste(event.clipboardData.getData("text"))));
    setText("");
  };

  return (
    <div
      data-testid={testId}
      className="flex min-h-12 flex-wrap items-center gap-2 rounded-md border-4 border-nearly-black bg-berry-blue/40 p-2"
      onClick={() => input.current?.focus()}
    >
      {value.map((tag, index) => (
        <span
          key={tag}
          data-testid="tag-chip"
          data-active={index === active || undefined}
          className={cn(
            "inline-flex items-center gap-1 rounded-md border-2 border-nearly-black px-2 py-0.5 text-sm font-bold",
            index === active ? "bg-raspberry" : "bg-artic-skye",
          )}
        >
          {tag}
          <button
            type="button"
            aria-label={`Remove ${tag}`}
            className="rounded p-0.5 hover:bg-nearly-black/40"
            onClick={(e) => {
              e.stopPropagation();
              removeAt(index);
            }}
          >
            <CloseIcon size={14} />
          </button>
        </span>
      ))}
      <input
        ref={input}
        data-testid={`${testId}-field`}
        value={text}
        placeholder={placeholder}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
        onPaste={onPaste}
        onClick={() => setActive(null)}
        className="min-w-[8rem] flex-1 bg-transparent px-1 text-base text-white placeholder:text-white/50 focus:outline-none"
      />
    </div>
  );
}
