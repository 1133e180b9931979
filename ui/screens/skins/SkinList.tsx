// The list column: "Import Skins" and the pack's skins, one 40-pixel row each in list order,
// with a drag handle, the name and a coin (yellow: paid, green and struck through: free). The
// current skin's row is highlighted; in rename mode it is a text field. Rows are reordered by
// dragging their handle; image files dropped on the list are imported like chosen ones.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useEffect, useRef, useState, type DragEvent } from "react";
import type { SkinEntry } from "../../model/types";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { cn } from "../components/cn";
import { icon, ImportIcon } from "../components/icons";

/** A row's height: the list scrolls by it to keep the selected row in view. */
export const ROW_HEIGHT = 40;
/** The rename field takes the focus once the row has turned into it. */
const RENAME_FOCUS_DELAY_MS = 300;

const GripIcon = icon(
  <>
    <circle cx="9" cy="6" r="1.2" />
    <circle cx="15" cy="6" r="1.2" />
    <circle cx="9" cy="12" r="1.2" />
    <circle cx="15" cy="12" r="1.2" />
    <circle cx="9" cy="18" r="1.2" />
    <circle cx="15" cy="18" r="1.2" />
  </>,
  "GripIcon",
);

function Coin({ free }: { free: boolean }) {
  return (
    <svg width="22" height="22" viewBox="0 0 24 24" aria-hidden="true" data-testid={free ? "coin-free" : "coin-paid"}>
      <circle cx="12" cy="12" r="9" fill={free ? "#30a46c" : "#f0b429"} stroke="#0c1624" strokeWidth="2" />
      <circle cx="12" cy="12" r="4.5" fill="none" stroke="#0c1624" strokeOpacity="0.45" strokeWidth="1.6" />
      {free && <path d="M4 20L20 4" stroke="#0c1624" strokeWidth="2.4" strokeLinecap="round" />}
    </svg>
  );
}

interface RowProps {
  skin: SkinEntry;
  index: number;
  current: boolean;
  renaming: boolean;
  onSelect(skin: SkinEntry): void;
  onRename(name: string): void;
  onRenameEnd(): void;
}

function SkinRow({ skin, index, current, renaming, onSelect, onRename, onRenameEnd }: RowProps) {
  const t = useAppStore((s) => s.t);
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({
    id: skin.url_blob_path,
  });
  const field = useRef<HTMLInputElement>(null);
  const editing = current && renaming;

  useEffect(() => {
    if (!editing) return;
    const timer = setTimeout(() => field.current?.focus(), RENAME_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [editing]);

  const free = skin.price === "free";
  return (
    <li
      ref={setNodeRef}
      id={`skin-row-${index}`}
      role="option"
      aria-selected={current}
      data-testid={`skin-row-${index}`}
      data-current={current || undefined}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      onClick={() => onSelect(skin)}
      className={cn(
        "flex h-10 shrink-0 cursor-pointer items-center gap-2 border-b-2 border-nearly-black/40 px-2 text-white",
        current ? "bg-raspberry" : "bg-night-skye hover:bg-artic-skye",
        isDragging && "relative z-10 opacity-80 shadow-block",
      )}
    >
      <span
        ref={setActivatorNodeRef}
        data-testid={`skin-handle-${index}`}
        aria-label={t("pack.skin.dragToReorder")}
        className="flex h-8 w-6 shrink-0 cursor-grab touch-none items-center justify-center text-white/70 hover:text-white"
        {...attributes}
        {...listeners}
      >
        <GripIcon size={18} />
      </span>
      {editing ? (
        <input
          ref={field}
          data-testid="skin-rename"
          aria-label={t("pack.skin.characterName")}
          className="h-8 min-w-0 flex-1 rounded border-2 border-nearly-black px-2 text-nearly-black focus:outline-none"
          value={skin.name}
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => onRename(event.target.value)}
          onBlur={onRenameEnd}
        />
      ) : (
        <span data-testid="skin-name" className="min-w-0 flex-1 truncate font-bold">
          {skin.name}
        </span>
      )}
      <Coin free={free} />
    </li>
  );
}

/** Whether a drag over the list carries files from the desktop (not a row being moved). */
const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes("Files");

export interface SkinListProps {
  skins: readonly SkinEntry[];
  /** `url_blob_path` of the current skin. */
  currentUrl: string;
  renaming: boolean;
  importing: boolean;
  onSelect(skin: SkinEntry): void;
  onReorder(from: number, to: number): void;
  onRename(name: string): void;
  onRenameEnd(): void;
  onImport(files: File[]): void;
}

export function SkinList(props: SkinListProps) {
  const { skins, currentUrl, renaming, importing, onSelect, onReorder, onRename, onRenameEnd, onImport } = props;
  const t = useAppStore((s) => s.t);
  const chooser = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const [dropping, setDropping] = useState(false);
  // A click on a handle must stay a click: a drag starts after a few pixels of movement.
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }));
  const selected = skins.findIndex((skin) => skin.url_blob_path === currentUrl);

  useEffect(() => {
    const element = list.current;
    if (!element || selected < 0) return;
    element.scrollTo?.({ top: Math.min(ROW_HEIGHT * selected, element.scrollHeight), behavior: "smooth" });
  }, [selected]);

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = skins.findIndex((skin) => skin.url_blob_path === active.id);
    const to = skins.findIndex((skin) => skin.url_blob_path === over.id);
    if (from >= 0 && to >= 0) onReorder(from, to);
  };

  return (
    <div data-testid="skin-list-column" className="flex h-full min-h-0 flex-col gap-3">
      <Button
        variant="accent"
        data-testid="skin-import"
        className="w-full"
        disabled={importing}
        onClick={() => chooser.current?.click()}
      >
        <ImportIcon size={20} />
        {t("pack.skin.importSkins")}
      </Button>
      <input
        ref={chooser}
        data-testid="skin-import-input"
        type="file"
        hidden
        multiple
        accept="image/png,image/jpeg"
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          // Choosing the same files again must fire a change too.
          event.target.value = "";
          if (files.length) onImport(files);
        }}
      />
      <div
        data-testid="skin-list-drop"
        data-dropping={dropping || undefined}
        className={cn(
          "min-h-0 flex-1 overflow-hidden rounded-lg border-4 border-nearly-black bg-nearly-black/70 shadow-block",
          dropping && "border-dashed border-white",
        )}
        onDragOver={(event) => {
          if (!carriesFiles(event)) return;
          event.preventDefault();
          event.dataTransfer.dropEffect = "copy";
          setDropping(true);
        }}
        onDragLeave={(event) => {
          if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
          setDropping(false);
        }}
        onDrop={(event) => {
          event.preventDefault();
          setDropping(false);
          const files = Array.from(event.dataTransfer?.files ?? []);
          if (files.length && !importing) onImport(files);
        }}
      >
        <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
          <SortableContext items={skins.map((skin) => skin.url_blob_path)} strategy={verticalListSortingStrategy}>
            <ul
              ref={list}
              role="listbox"
              aria-label={t("project.skinPack")}
              aria-activedescendant={selected >= 0 ? `skin-row-${selected}` : undefined}
              tabIndex={0}
              data-testid="skin-list"
              className="h-[36rem] max-h-full overflow-y-auto overflow-x-hidden scrollbar-thin focus:outline-none"
            >
              {skins.length === 0 && (
                <li data-testid="skin-list-empty" className="p-4 text-center text-sm font-bold text-white/70">
                  {t("pack.skin.dropHint")}
                </li>
              )}
              {skins.map((skin, index) => (
                <SkinRow
                  key={skin.url_blob_path}
                  skin={skin}
                  index={index}
                  current={index === selected}
                  renaming={renaming}
                  onSelect={onSelect}
                  onRename={onRename}
                  onRenameEnd={onRenameEnd}
                />
              ))}
            </ul>
          </SortableContext>
        </DndContext>
      </div>
    </div>
  );
}
