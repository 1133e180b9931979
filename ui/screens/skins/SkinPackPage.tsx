// The skin pack step of the editor: the skin list, the 3D preview of the current skin and the
// form, in one row 65 % of the window high (rowHeight), with the preview's background swatches
// below.
//
// The page owns what lives for one visit: the viewer, the view toggles, the rename mode and the
// keys (Enter renames, the arrows walk the list). What it changes in the project goes through
// the skin store's actions (skinActions.ts, skinImport.ts).
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import type { SkinEntry } from "../../model/types";
import { getWidth } from "../../packaging/validation/layout";
import { ALEX_SKIN, STEVE_SKIN } from "../../packaging/skins";
import { useAppStore } from "../../store";
import { reportSaveFailure } from "../../store/projectSaves";
import {
  deleteCurrentSkin,
  fillSkinPackDefaults,
  renameCurrentSkin,
  reorderSkins,
  settleCurrentSkinName,
  shownSkinOnOpen,
} from "./skinActions";
import { importSkinFiles } from "./skinImport";
import { isPlaceholderSkin } from "./skinListEdits";
import { DEFAULT_VIEW_TOGGLES, switchToggle, type ViewToggle } from "./skinPose";
import type { SkinPreview } from "./skinViewer";
import { SkinForm } from "./SkinForm";
import { SkinList } from "./SkinList";
import { BackgroundSwatches, SkinPoseController } from "./SkinPoseController";
import { PREVIEW_BACKGROUND, rowHeight, SkinViewerCanvas } from "./SkinViewerCanvas";

/** After an import the last skin is selected once the list has been drawn with it. */
export const SELECT_AFTER_IMPORT_MS = 200;
const NO_SKINS: readonly SkinEntry[] = [];

const store = () => useAppStore.getState();
const listedSkins = (): readonly SkinEntry[] => store().project?.skinPack?.skinList ?? NO_SKINS;
const indexOfSkin = (list: readonly SkinEntry[], skin: SkinEntry) =>
  list.findIndex((entry) => entry.url_blob_path === skin.url_blob_path);

/** The image the preview loads for a skin, and what to release once it is loaded. */
function previewSource(skin: SkinEntry): { url: string; release?: () => void } {
  if (isPlaceholderSkin(skin)) return { url: (skin.model === "slim" ? ALEX_SKIN : STEVE_SKIN).url_blob_path };
  if (skin.url_blob_path || !skin.file) return { url: skin.url_blob_path };
  const url = URL.createObjectURL(skin.file);
  return { url, release: () => URL.revokeObjectURL(url) };
}

/** What the preview shows for a skin, without making an object URL for it. */
function previewKey(skin: SkinEntry): string {
  const image = isPlaceholderSkin(skin) || skin.url_blob_path || !skin.file ? previewSource(skin).url : skin.file_path;
  return `${image}|${skin.model}`;
}

/** Elements that use Enter and the arrows themselves; the page's keys leave them alone. */
function handlesOwnKeys(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.closest("[role='dialog']")) return true;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT", "BUTTON", "A"].includes(target.tagName);
}

/** Files dropped outside the list must not be opened by the web view. */
function refuseWindowDrop(event: DragEvent): void {
  event.preventDefault();
}

export function SkinPackPage() {
  const hasPack = useAppStore((s) => !!s.project?.skinPack);
  const skins = useAppStore((s) => s.project?.skinPack?.skinList) ?? NO_SKINS;
  const skin = useAppStore((s) => s.skin);
  const [preview, setPreview] = useState<SkinPreview | null>(null);
  const [toggles, setToggles] = useState(DEFAULT_VIEW_TOGGLES);
  const [background, setBackground] = useState<string>(PREVIEW_BACKGROUND);
  const [previewWidth, setPreviewWidth] = useState(() => getWidth());
  const [height, setHeight] = useState(() => rowHeight(window.innerHeight));
  const [loading, setLoading] = useState(false);
  const [importing, setImporting] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [pageLoaded, setPageLoaded] = useState(false);
  const [renaming, setRenaming] = useState(false);

  const previewRef = useRef<SkinPreview | null>(null);
  const shownKey = useRef<string | null>(null);
  const selection = useRef(0);
  const renamingRef = useRef(false);
  const mounted = useRef(true);
  renamingRef.current = renaming;

  const onPreview = useCallback((next: SkinPreview | null) => {
    previewRef.current = next;
    shownKey.current = null;
    setPreview(next);
  }, []);

  /** Loads a skin into the preview (when there is one); a skin that fails to load is logged. */
  const showSkin = useCallback(async (shown: SkinEntry) => {
    const viewer = previewRef.current;
    if (!viewer) return;
    const { url, release } = previewSource(shown);
    shownKey.current = previewKey(shown);
    try {
      await viewer.load(url, shown.model);
    } catch (err) {
      store().addWarn("[skins] [SkinPackPage] → Couldn't show the skin in the preview | ", shown.name, err);
    } finally {
      release?.();
    }
  }, []);

  /** Shows `chosen` and then makes it current; of quick successive choices the last one wins. */
  const select = useCallback(
    async (chosen: SkinEntry) => {
      const ticket = ++selection.current;
      store().setEditingSkin(chosen);
      await showSkin(chosen);
      if (ticket !== selection.current) return;
      // The entry as it is now: a rename made meanwhile is kept.
      const list = listedSkins();
      const entry = list[indexOfSkin(list, chosen)];
      if (entry) store().updateSkin(entry);
    },
    [showSkin],
  );

  const endRename = useCallback(() => {
    if (!renamingRef.current) return;
    renamingRef.current = false;
    setRenaming(false);
    settleCurrentSkinName();
  }, []);

  // Opening: the current skin is one of this pack's, the form's defaults are in the record.
  useEffect(() => {
    mounted.current = true;
    const onResize = () => {
      setPreviewWidth(getWidth());
      setHeight(rowHeight(window.innerHeight));
    };
    window.addEventListener("resize", onResize);
    window.addEventListener("dragover", refuseWindowDrop);
    window.addEventListener("drop", refuseWindowDrop);
    const state = store();
    const shown = shownSkinOnOpen(state.skin, listedSkins());
    if (shown !== state.skin) state.updateSkin(shown);
    fillSkinPackDefaults();
    setPageLoaded(true);
    return () => {
      mounted.current = false;
      window.removeEventListener("resize", onResize);
      window.removeEventListener("dragover", refuseWindowDrop);
      window.removeEventListener("drop", refuseWindowDrop);
      store().setEditingSkin(null);
    };
  }, []);

  // The preview follows the current skin: a new selection, a model switch, a deletion.
  useEffect(() => {
    if (preview && previewKey(skin) !== shownKey.current) void showSkin(skin);
  }, [preview, skin, showSkin]);

  // A model or price switch is saved at once (and the project once on opening).
  useEffect(() => {
    store()
      .saveProject()
      .catch((err: unknown) => reportSaveFailure(store(), "saveProject", err));
  }, [skin.model, skin.price]);

  // Page-wide keys: Enter turns the current row into a name field and back; the arrows walk the list.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      const inRename = event.target instanceof HTMLElement && event.target.dataset.testid === "skin-rename";
      if (!inRename && handlesOwnKeys(event.target)) return;
      const list = listedSkins();
      const index = indexOfSkin(list, store().skin);
      if (index < 0) return;
      if (event.key === "Enter") {
        event.preventDefault();
        if (renamingRef.current) endRename();
        else {
          renamingRef.current = true;
          setRenaming(true);
        }
      } else if ((event.key === "ArrowUp" || event.key === "ArrowDown") && !renamingRef.current) {
        event.preventDefault();
        const next = Math.min(Math.max(index + (event.key === "ArrowUp" ? -1 : 1), 0), list.length - 1);
        if (next !== index) void select(list[next]);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [endRename, select]);

  const importFiles = async (files: File[]) => {
    setImporting(true);
    try {
      const added = await importSkinFiles(files, { setLoading, preview: showSkin });
      if (added.length === 0) return;
      setTimeout(() => {
        const list = listedSkins();
        if (mounted.current && list.length) void select(list[list.length - 1]);
      }, SELECT_AFTER_IMPORT_MS);
    } finally {
      setImporting(false);
    }
  };

  const remove = async () => {
    endRename();
    setDeleting(true);
    try {
      await deleteCurrentSkin();
    } catch (err) {
      store().addError("[skins] [deleteSkin] → Couldn't delete the skin | ", err);
      toast.error(store().t("bw.unknownError"), { id: "skin-delete-error", closeButton: true });
    } finally {
      setDeleting(false);
    }
  };

  const toggle = (which: ViewToggle) => setToggles(switchToggle(previewRef.current?.model ?? null, toggles, which));

  const pickBackground = (color: string) => {
    setBackground(color);
    previewRef.current?.setBackground(color);
  };

  if (!hasPack) return null;
  return (
    <div data-testid="skin-pack-page" className="flex flex-col gap-3">
      <div className="grid grid-cols-[25fr_35fr_25fr] gap-4" style={{ height }}>
        <SkinList
          skins={skins}
          currentUrl={skin.url_blob_path}
          renaming={renaming}
          importing={importing}
          onSelect={(chosen) => void select(chosen)}
          onReorder={(from, to) => void reorderSkins(from, to)}
          onRename={renameCurrentSkin}
          onRenameEnd={endRename}
          onImport={(files) => void importFiles(files)}
        />
        <SkinViewerCanvas previewWidth={previewWidth} height={height} loading={loading} onPreview={onPreview} />
        <SkinForm skin={skin} skins={skins} validating={pageLoaded} deleting={deleting} onDelete={() => void remove()}>
          <SkinPoseController toggles={toggles} onToggle={toggle} />
        </SkinForm>
      </div>
      <BackgroundSwatches current={background} onPick={pickBackground} />
    </div>
  );
}
