// How the import dialog reads the host's latest archive progress report: the step it names,
// the share done, and the byte amounts in the words of the UI language ("120 MB of 340 MB").
// A report without a total (or no report yet) has no share: the bar then runs indeterminate.
import type { ArchiveProgress } from "../../../shell/commands";

/** Catalog keys of the steps the host reports, and of the wait before the first report. */
export const PROGRESS_STEP_KEYS: Readonly<Record<ArchiveProgress["operation"] | "preparing", string>> = {
  preparing: "pack.import.progress.preparing",
  extract: "pack.import.progress.extract",
  copy: "pack.import.progress.copy",
  "pack-archive": "pack.import.progress.packArchive",
  package: "pack.progress.archive",
};

export interface ProgressView {
  stepKey: string;
  /** Share done, 0 to 1; null while it is unknown. */
  fraction: number | null;
}

export function progressView(progress: ArchiveProgress | null): ProgressView {
  if (!progress) return { stepKey: PROGRESS_STEP_KEYS.preparing, fraction: null };
  const stepKey = PROGRESS_STEP_KEYS[progress.operation] ?? PROGRESS_STEP_KEYS.preparing;
  if (!(progress.total > 0) || !Number.isFinite(progress.done)) return { stepKey, fraction: null };
  return { stepKey, fraction: Math.min(1, Math.max(0, progress.done / progress.total)) };
}

// The bar redraws at every report; a number format is costly to make and the same few serve
// every redraw.
const formats = new Map<string, Intl.NumberFormat>();

function numberFormat(locale: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  const key = `${locale}|${JSON.stringify(options)}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, options);
    formats.set(key, format);
  }
  return format;
}

/**
 * Whole percent, rounded down so a job never reads 100 % before it is done. The number
 * format of the language places the sign ("42%", "42 %").
 */
export function formatPercent(fraction: number, locale: string): string {
  const whole = Math.floor(fraction * 100 + 1e-9) / 100;
  return numberFormat(locale, { style: "percent", maximumFractionDigits: 0 }).format(whole);
}

const UNITS = [
  { unit: "byte", size: 1 },
  { unit: "kilobyte", size: 1e3 },
  { unit: "megabyte", size: 1e6 },
  { unit: "gigabyte", size: 1e9 },
] as const;

/**
 * Both amounts in the unit of the total (decimal units, as the desktop's file manager shows
 * sizes), so the unit does not change while the bar moves; one decimal below ten units.
 */
export function formatByteAmounts(done: number, total: number, locale: string): { done: string; total: string } {
  let chosen: (typeof UNITS)[number] = UNITS[0];
  for (const candidate of UNITS) if (total >= candidate.size) chosen = candidate;
  const digits = chosen.size > 1 && total / chosen.size < 10 ? 1 : 0;
  const format = numberFormat(locale, { style: "unit", unit: chosen.unit, unitDisplay: "short", maximumFractionDigits: digits });
  return { done: format.format(Math.max(0, done) / chosen.size), total: format.format(total / chosen.size) };
}
