// Opening a single-image slot's file chooser, from its Select button or a click on its drop
// area: the host's dialog inside the app, the drop area's own chooser elsewhere (artChooser.ts).
import { useRef } from "react";
import { toast } from "sonner";
import { useAppStore } from "../../store";
import type { FileDropZoneHandle } from "../components/FileDropZone";
import { ART_FORMATS } from "./artParts";
import { pickImageFile, takeChosenFiles, usesHostChooser } from "./artChooser";

export function useSlotChooser(title: string, upload: (files: File[]) => Promise<void>) {
  const t = useAppStore((s) => s.t);
  const zone = useRef<FileDropZoneHandle>(null);
  const choosing = useRef(false);
  const host = usesHostChooser();

  async function open(): Promise<void> {
    if (!host) {
      zone.current?.open();
      return;
    }
    // One dialog at a time: a second click while it is open does nothing.
    if (choosing.current) return;
    choosing.current = true;
    try {
      const file = await pickImageFile(title, ART_FORMATS);
      if (file) await takeChosenFiles([file], ART_FORMATS, t, upload);
    } catch (err) {
      useAppStore.getState().addError("[art] [chooseFile] → Couldn't read the chosen image | ", err);
      toast.error(t("bw.unknownError"), { id: "art-choose-error", closeButton: true });
    } finally {
      choosing.current = false;
    }
  }

  return { zone, open, host };
}
