// The file chooser of a single-image slot. Inside the app it is the host's native open dialog
// (one image; a path picked there is readable for the rest of the run), read back through the
// file service. A page's own file input would show a chooser too, but the web view hands it
// to the automation session whenever the app is driven by tests, where no dialog appears; the
// host's dialog is the same GTK chooser in both runs. Outside the app, the drop area's own.
//
// A chosen file is sorted like a dropped one (formats, Photoshop flattening, refusal texts).
import { toast } from "sonner";
import { convertPsdToJpeg } from "../../packaging/images";
import { isShellApp } from "../../shell/core";
import { readFile } from "../../shell/fs";
import { dialog } from "../../shell/services";
import { extensionOf, sortDroppedFiles } from "../components/droppedFiles";

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  psd: "image/vnd.adobe.photoshop",
};

type Text = (key: string) => string;

/** Whether choosing goes through the host's dialog rather than the drop area's own. */
export const usesHostChooser = (): boolean => isShellApp();

/** The image picked in the host's open dialog, as a file named like it, or null when cancelled. */
export async function pickImageFile(title: string, formats: readonly string[]): Promise<File | null> {
  const path = await dialog.open({ title, filters: [{ name: title, extensions: [...formats] }] });
  if (!path) return null;
  const name = path.slice(path.lastIndexOf("/") + 1);
  const bytes = await readFile(path);
  return new File([bytes as Uint8Array<ArrayBuffer>], name, { type: CONTENT_TYPES[extensionOf(name)] ?? "" });
}

/** Sorts chosen files as the drop area sorts dropped ones; refusals become error toasts. */
export async function takeChosenFiles(
  files: File[],
  formats: readonly string[],
  t: Text,
  upload: (accepted: File[]) => Promise<void>,
): Promise<void> {
  const outcome = await sortDroppedFiles(files, { formats, allowPsd: true }, t, convertPsdToJpeg);
  for (const error of outcome.errors) toast.error(error);
  if (outcome.accepted.length) await upload(outcome.accepted);
}
