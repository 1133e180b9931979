// The text a field shows while the record behind it follows the typing. A field whose record
// keeps a parsed form of the text (a version list) gets back a value that differs from what
// was typed ("1.2" for "1.2."); showing that value would move the text under the cursor. The
// field therefore keeps its own text and takes a new value only when the value stops standing
// for that text: an import, a reset, another field writing the same record.
import { useState } from "react";

/**
 * Answers the shown text and its setter. When `value` changes and `sameAs(text, value)` is
 * false, the text becomes `value`; by default only an equal text is the same.
 */
export function useDraftText(
  value: string,
  sameAs: (text: string, value: string) => boolean = (text, next) => text === next,
): [string, (text: string) => void] {
  const [text, setText] = useState(value);
  const [seen, setSeen] = useState(value);
  if (value !== seen) {
    // Adjusted during render, so the old text is never painted beside the new value.
    setSeen(value);
    if (!sameAs(text, value)) setText(value);
  }
  return [text, setText];
}
