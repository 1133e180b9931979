// The build log in debug mode: the lines the store's actions logged (a packaging run starts
// it afresh), in a collapsible panel that is closed at first. Copying is offered inside the
// application shell only, where the clipboard service exists.
import { useState } from "react";
import { toast } from "sonner";
import { isShellApp } from "../../shell/core";
import { clipboard } from "../../shell/services";
import { useAppStore, type LogEntry } from "../../store";
import { ChevronDownIcon, icon, TrashIcon } from "../components/icons";
import { cn } from "../components/cn";

const TerminalIcon = icon(<path d="M4 17l6-5-6-5M12 19h8" />, "TerminalIcon");
const CopyIcon = icon(
  <>
    <rect x="9" y="9" width="11" height="11" rx="2" />
    <path d="M5 15V6a2 2 0 0 1 2-2h8" />
  </>,
  "CopyIcon",
);

const asDate = (date: Date | string | number) => (date instanceof Date ? date : new Date(date));

/** One line per entry: "[" date "]" type ": " message. */
export function formatLogsForCopy(entries: readonly LogEntry[]): string {
  return entries.map((entry) => `[${asDate(entry.date).toLocaleDateString()}]${entry.type}: ${entry.message}`).join("\n");
}

const ROW_COLOURS: Readonly<Record<string, string>> = {
  ERROR: "text-red-400",
  INFO: "text-green-400",
  DEBUG: "text-sky-400",
};

export function BuildLogPanel() {
  const t = useAppStore((s) => s.t);
  const logs = useAppStore((s) => s.outputLogs);
  const [open, setOpen] = useState(false);
  const inShell = isShellApp();
  const hasEntries = logs.length > 0;

  const copy = async () => {
    try {
      await clipboard.writeText(formatLogsForCopy(useAppStore.getState().outputLogs));
    } catch (err) {
      useAppStore.getState().addError("[logs] [copyLogs] → Couldn't copy the logs to the clipboard | ", err);
      return;
    }
    toast.success(t("pack.buildLogs.copied"));
  };
  const clear = () => useAppStore.getState().setOutputLogs([]);

  return (
    <section
      data-testid="build-logs"
      className="w-full max-w-4xl overflow-hidden rounded-lg border-4 border-nearly-black bg-nearly-black/80 text-white shadow-block"
    >
      <div className="flex items-center gap-1 pr-2">
        <button
          type="button"
          data-testid="build-logs-toggle"
          aria-expanded={open}
          onClick={() => setOpen((was) => !was)}
          className="flex flex-1 items-center gap-3 px-4 py-3 text-left font-bold uppercase tracking-wide hover:bg-white/5"
        >
          <TerminalIcon size={20} />
          <span>{t("pack.buildLogs.title")}</span>
          {hasEntries && (
            <span data-testid="build-logs-count" className="rounded-full bg-raspberry px-2.5 py-0.5 text-xs font-bold tabular-nums">
              {logs.length}
            </span>
          )}
          <ChevronDownIcon
            data-testid="build-logs-chevron"
            data-direction={open ? "up" : "down"}
            className={cn("ml-auto transition-transform", open && "rotate-180")}
          />
        </button>
        {hasEntries && inShell && (
          <button
            type="button"
            data-testid="build-logs-copy"
            title={t("pack.buildLogs.copy")}
            aria-label={t("pack.buildLogs.copy")}
            onClick={() => void copy()}
            className="rounded-md p-2 hover:bg-white/10"
          >
            <CopyIcon size={18} />
          </button>
        )}
        {hasEntries && (
          <button
            type="button"
            data-testid="build-logs-clear"
            title={t("pack.buildLogs.clear")}
            aria-label={t("pack.buildLogs.clear")}
            onClick={clear}
            className="rounded-md p-2 hover:bg-white/10"
          >
            <TrashIcon size={18} />
          </button>
        )}
      </div>
      {open && (
        <div className="relative border-t-4 border-nearly-black">
          <div data-testid="build-logs-entries" className="h-[300px] overflow-y-auto px-4 py-2 font-mono text-xs scrollbar-thin">
            {logs.map((entry, index) => (
              <div
                key={index}
                data-testid="build-log-row"
                data-type={entry.type}
                className={cn("flex gap-3 py-0.5", ROW_COLOURS[entry.type])}
              >
                <span className="shrink-0 text-white/50">{String(index).padStart(2, "0")}</span>
                <span className="min-w-0 flex-1 whitespace-pre-wrap break-words">{entry.message}</span>
                <span className="shrink-0 text-white/50">{asDate(entry.date).toLocaleTimeString()}</span>
              </div>
            ))}
          </div>
          {hasEntries && inShell && (
            <button
              type="button"
              data-testid="build-logs-copy-floating"
              title={t("pack.buildLogs.copyToClipboard")}
              onClick={() => void copy()}
              className="absolute bottom-3 right-5 flex items-center gap-2 rounded-md border-2 border-nearly-black bg-raspberry px-3 py-1.5 text-xs font-bold uppercase tracking-wide shadow-block-sm hover:brightness-110"
            >
              <CopyIcon size={14} />
              {t("pack.buildLogs.copyFloating")}
            </button>
          )}
        </div>
      )}
    </section>
  );
}
