// Which of the files dropped on (or chosen through) a drop zone go on to its upload action,
// and the error texts the user sees for the others. Photoshop documents are flattened to a
// JPEG first when the zone allows them. Extensions are compared without letter case, so
// "ICON.PNG" is a PNG; a listed image format also needs the matching content type, so a file
// named ".png" that the system does not take for a PNG is refused.

export interface DropRules {
  /** Accepted extensions without the dot; none accepts every file. */
  formats?: readonly string[];
  /** The most files one drop may bring. */
  countLimit?: number;
  allowPsd: boolean;
}

export interface DropOutcome {
  accepted: File[];
  /** Error texts, in the order they arose. */
  errors: string[];
}

type Text = (key: string) => string;
export type PsdFlattener = (file: File) => Promise<File>;

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
};

/** The text after the last ".", lower-cased ("" when there is no dot). */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

function matchesFormats(file: File, extension: string, formats: readonly string[]): boolean {
  if (!formats.includes(extension)) return false;
  const expected = CONTENT_TYPES[extension];
  return expected === undefined || file.type === expected;
}

/** What the zone's chooser offers: the formats and "psd", as the file input's `accept`. */
export function chooserAccept(formats: readonly string[] | undefined): string | undefined {
  if (!formats?.length) return undefined;
  return [...new Set([...formats, "psd"])].map((format) => `.${format}`).join(",");
}

export async function sortDroppedFiles(
  files: readonly File[],
  rules: DropRules,
  text: Text,
  flattenPsd: PsdFlattener,
): Promise<DropOutcome> {
  const { countLimit, allowPsd } = rules;
  const formats = rules.formats?.length ? rules.formats : undefined;
  if (countLimit !== undefined && files.length > countLimit) {
    return { accepted: [], errors: [`${text("bw.fileCountError")}${countLimit}`] };
  }
  const accepted: File[] = [];
  const errors: string[] = [];
  for (const file of files) {
    const extension = extensionOf(file.name);
    if (extension === "psd") {
      if (!allowPsd) {
        errors.push(text("bw.fileCompatibleError"));
        continue;
      }
      try {
        accepted.push(await flattenPsd(file));
      } catch {
        errors.push(text("bw.psdImportError"));
      }
    } else if (!formats || matchesFormats(file, extension, formats)) {
      accepted.push(file);
    }
  }
  if (!accepted.length && formats) errors.push(`${text("bw.fileCompatibleError")}${formats.join(", ")}`);
  return { accepted, errors };
}
