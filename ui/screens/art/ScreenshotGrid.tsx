// The marketing screenshots: three columns in list order, each card draggable to another
// card's place (held 150 ms without moving more than 5 px first, so a click stays a click),
// then the upload tile. The grid edits a working copy and the store in step, through the same
// ordering rules (store/art/screenshotOrder.ts): favourites stay first, as packaging writes them.
//
// A batch of files shows one busy card per file at once; the store converts a few at a time
// and each card shows its picture once converted, until the whole batch is stored.
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { rectSortingStrategy, SortableContext, sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import type { ArtEntry } from "../../model/types";
import { useAppStore } from "../../store";
import { mayToggleFavourite, moveScreenshotIn, toggleFavouriteIn } from "../../store/art/screenshotOrder";
import { FileDropZone } from "../components/FileDropZone";
import { artImageSource } from "../components/packIconRules";
import { useModals } from "../modals/modalState";
import { ART_FORMATS, showRefusal, Spinner } from "./artParts";
import { PendingScreenshotCard, ScreenshotCard, type PendingShot } from "./ScreenshotCard";
import { cardId, flipFavourite, indexOfCard } from "./screenshotCards";

/** A drag starts once the pointer has been held this long without moving further. */
export const DRAG_DELAY_MS = 150;
export const DRAG_TOLERANCE_PX = 5;

const NO_SCREENSHOTS: ArtEntry[] = [];

const storedScreenshots = () => useAppStore.getState().project?.arts.marketingArts ?? NO_SCREENSHOTS;

export function ScreenshotGrid() {
  const t = useAppStore((s) => s.t);
  const stored = useAppStore((s) => s.project?.arts.marketingArts ?? NO_SCREENSHOTS);
  const [cards, setCards] = useState<ArtEntry[]>(stored);
  const [batch, setBatch] = useState<PendingShot[] | null>(null);
  const { openImageModal } = useModals();
  // A drag that ends where it began lets a click through to the picture; that opens nothing.
  const dragged = useRef(false);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { delay: DRAG_DELAY_MS, tolerance: DRAG_TOLERANCE_PX } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  // The working copy follows the store whenever the store's list changes.
  useEffect(() => setCards(stored), [stored]);

  const ids = cards.map(cardId);
  const scheduleSave = () => useAppStore.getState().scheduleSave();

  function favourite(id: string) {
    const index = ids.indexOf(id);
    if (!mayToggleFavourite(cards, index)) {
      toast.error(t("project.views.art.errors.favoriteScreenshotsLimit"), { id: "favorite-screenshots-limit", closeButton: true });
      return;
    }
    setCards((current) => toggleFavouriteIn(current, index, flipFavourite));
    const at = indexOfCard(storedScreenshots(), id);
    if (at >= 0) useAppStore.getState().toggleFavouriteScreenshot(at);
    scheduleSave();
  }

  async function remove(id: string) {
    setCards((current) => current.filter((entry, i) => cardId(entry, i) !== id));
    const at = indexOfCard(storedScreenshots(), id);
    if (at >= 0) await useAppStore.getState().deleteArt("marketingArts", at);
    scheduleSave();
  }

  function move({ active, over }: DragEndEvent) {
    setTimeout(() => (dragged.current = false), 0);
    if (!over || active.id === over.id) return;
    const [from, to] = [ids.indexOf(String(active.id)), ids.indexOf(String(over.id))];
    if (from < 0 || to < 0) return;
    setCards((current) => moveScreenshotIn(current, from, to));
    const list = storedScreenshots();
    const [storeFrom, storeTo] = [indexOfCard(list, String(active.id)), indexOfCard(list, String(over.id))];
    if (storeFrom >= 0 && storeTo >= 0) useAppStore.getState().moveScreenshot(storeFrom, storeTo);
    scheduleSave();
  }

  async function upload(files: File[]) {
    const stamp = Date.now();
    setBatch(files.map((file, i) => ({ key: `${stamp}-${i}`, name: file.name, state: "waiting" })));
    const update = (index: number, change: Partial<PendingShot>) =>
      setBatch((current) => current && current.map((shot, i) => (i === index ? { ...shot, ...change } : shot)));
    try {
      const failures = await useAppStore.getState().onUploadMultipleArtFiles(files, "marketingArts", "fileList", {
        started: (i) => update(i, { state: "converting" }),
        converted: (i, preview) => update(i, { state: "converted", preview }),
        refused: (i) => update(i, { state: "refused" }),
      });
      for (const failure of failures) showRefusal(t, failure);
      if (failures.length < files.length) scheduleSave();
    } catch {
      // The action has logged its failure; the tile only stops being busy.
    } finally {
      setBatch(null);
    }
  }

  const pending = (batch ?? []).filter((shot) => shot.state !== "refused");
  const sources = cards.map(artImageSource);
  return (
    <section data-testid="art-screenshots" className="flex flex-col gap-3">
      <div>
        <h2 className="text-xl font-bold uppercase tracking-wide text-white drop-shadow">
          {t("project.views.art.highResScreenshots")}
        </h2>
        <p className="font-semibold text-white/85">{t("project.views.art.favoriteScreenshotsInstruction")}</p>
      </div>
      <DndContext
        sensors={sensors}
        collisionDetection={closestCenter}
        onDragStart={() => (dragged.current = true)}
        onDragEnd={move}
        onDragCancel={() => (dragged.current = false)}
      >
        <SortableContext items={ids} strategy={rectSortingStrategy}>
          <div data-testid="screenshot-grid" className="grid grid-cols-3 gap-5">
            {cards.length === 0 && pending.length === 0 && <div aria-hidden="true" data-testid="screenshot-empty-cell" />}
            {cards.map((entry, index) => (
              <ScreenshotCard
                key={ids[index]}
                id={ids[index]}
                entry={entry}
                index={index}
                onOpen={() => {
                  if (!dragged.current) openImageModal(sources[index], sources);
                }}
                onFavourite={() => favourite(ids[index])}
                onDelete={() => void remove(ids[index])}
              />
            ))}
            {pending.map((shot) => (
              <PendingScreenshotCard key={shot.key} shot={shot} />
            ))}
            <div className="relative self-start">
              {batch ? (
                <div
                  data-testid="screenshot-upload-busy"
                  role="status"
                  aria-busy="true"
                  className="flex aspect-video w-full items-center justify-center rounded-md border-4 border-dashed border-nearly-black/40 bg-slate-300"
                >
                  <Spinner size={48} />
                </div>
              ) : (
                <FileDropZone
                  id="art-dropzone-marketingArts"
                  formats={ART_FORMATS}
                  aria-label={t("project.views.art.highResScreenshots")}
                  onUpload={upload}
                  className="aspect-video"
                />
              )}
            </div>
          </div>
        </SortableContext>
      </DndContext>
    </section>
  );
}
