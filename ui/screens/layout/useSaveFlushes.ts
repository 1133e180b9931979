// Edits are saved a moment after the typing stops (store/projectSaves.ts). These are the
// moments that do not wait: the user leaves a text field, or the page changes. Both flush a
// scheduled save at once; with nothing scheduled they write nothing.
import { useEffect } from "react";
import { useLocation } from "react-router-dom";
import { useAppStore } from "../../store";
import { reportSaveFailure } from "../../store/projectSaves";

function flush(context: string): void {
  useAppStore
    .getState()
    .flushSave()
    .catch((err: unknown) => reportSaveFailure(useAppStore.getState(), context, err));
}

/** Whether focus leaving `target` means leaving a field the user types into. */
function isTextField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement ||
    (target instanceof HTMLElement && target.isContentEditable)
  );
}

export function useSaveFlushes(): void {
  const { pathname } = useLocation();

  useEffect(() => {
    flush("route");
  }, [pathname]);

  useEffect(() => {
    const onFocusOut = (event: FocusEvent) => {
      if (isTextField(event.target)) flush("blur");
    };
    document.addEventListener("focusout", onFocusOut);
    return () => document.removeEventListener("focusout", onFocusOut);
  }, []);
}
