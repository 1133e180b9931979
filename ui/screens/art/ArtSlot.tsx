// One single-image slot of the art screen (key art, partner art, pack icon): the image once
// the project has one, else a drop area; below it one wide button that deletes the image or
// opens the drop area's file chooser. Checking and converting is the art store's; a refusal
// comes back as a result and is shown as a toast.
import { useState } from "react";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { FileDropZone } from "../components/FileDropZone";
import { artImageSource } from "../components/packIconRules";
import { ART_FORMATS, BusyCover, showRefusal } from "./artParts";
import { useSlotChooser } from "./useSlotChooser";

export type SingleArtSlot = "keyArt" | "partnerArt" | "packIcon";

const SLOT_TEXTS: Readonly<Record<SingleArtSlot, { title: string; remove: string; select: string }>> = {
  keyArt: {
    title: "project.views.art.highResKeyArt",
    remove: "project.views.art.deleteHighResKeyArt",
    select: "project.views.art.selectHighResKeyArt",
  },
  partnerArt: {
    title: "project.views.art.highResPartnerArt",
    remove: "project.views.art.deleteHighResPartnerArt",
    select: "project.views.art.selectHighResPartnerArt",
  },
  packIcon: {
    title: "project.views.art.packIcon",
    remove: "project.views.art.deletePackIcon",
    select: "project.views.art.selectPackIcon",
  },
};

export function ArtSlot({ slot }: { slot: SingleArtSlot }) {
  const t = useAppStore((s) => s.t);
  const entry = useAppStore((s) => s.project?.arts[slot] ?? null);
  const [busy, setBusy] = useState(false);
  const texts = SLOT_TEXTS[slot];
  const icon = slot === "packIcon";
  const source = entry ? artImageSource(entry) : "";

  async function upload(files: File[]) {
    setBusy(true);
    try {
      const result = await useAppStore.getState().onKeyArtFileChange(files, slot, "fileList");
      if (result.success) useAppStore.getState().scheduleSave();
      else showRefusal(t, result, `art-${slot}`);
    } catch {
      // The action has logged its failure; the slot only stops being busy.
    } finally {
      setBusy(false);
    }
  }

  const chooser = useSlotChooser(t(texts.select), upload);

  async function remove() {
    await useAppStore.getState().deleteArt(slot);
    useAppStore.getState().scheduleSave();
  }

  return (
    <section data-testid={`art-slot-${slot}`} data-filled={!!entry} className={cn("flex w-full flex-col gap-3", icon && "max-w-[512px]")}>
      <h2 className="text-xl font-bold uppercase tracking-wide text-white drop-shadow">{t(texts.title)}</h2>
      {entry ? (
        source ? (
          <img
            data-testid={`art-image-${slot}`}
            src={source}
            alt={t(texts.title)}
            draggable={false}
            className={cn(
              "w-full select-none rounded-md border-4 border-nearly-black bg-nearly-black object-cover shadow-block",
              icon ? "aspect-square" : "aspect-video",
            )}
          />
        ) : (
          // An entry whose image cannot be shown: an empty tile rather than a broken image.
          <div className={cn("w-full rounded-md border-4 border-nearly-black bg-slate-400", icon ? "aspect-square" : "aspect-video")} />
        )
      ) : (
        <div
          className={cn("relative", icon ? "w-64" : "w-full")}
          onClick={chooser.host && !busy ? () => void chooser.open() : undefined}
        >
          <FileDropZone
            ref={chooser.zone}
            id={`art-dropzone-${slot}`}
            formats={ART_FORMATS}
            openDialogOnClick={!chooser.host}
            aria-label={t(texts.select)}
            onUpload={upload}
            className={icon ? undefined : "aspect-video"}
          />
          {busy && <BusyCover testId={`art-busy-${slot}`} />}
        </div>
      )}
      {entry ? (
        <Button variant="raspberry" data-testid={`art-delete-${slot}`} className="w-full" onClick={() => void remove()}>
          {t(texts.remove)}
        </Button>
      ) : (
        <Button
          variant="pack"
          data-testid={`art-select-${slot}`}
          className={icon ? "w-64" : "w-full"}
          disabled={busy}
          onClick={() => void chooser.open()}
        >
          {t(texts.select)}
        </Button>
      )}
    </section>
  );
}
