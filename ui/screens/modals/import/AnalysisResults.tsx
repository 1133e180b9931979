// The analysis section of the import dialog: one row per found item of the target, with its
// found mark, the switch of its import flag and, once something was imported or is being
// imported, its status.
import { memo, type ComponentType } from "react";
import type { ImportTarget } from "../../../model/enums";
import type { PackAnalysis } from "../../../model/types";
import { useAppStore } from "../../../store";
import type { ImportState, ImportStatus } from "../../../store/importState";
import { CheckIcon, PaletteIcon, PicturesIcon, PuzzleIcon, ShirtIcon } from "../../components/icons";
import { Hint, Toggle } from "./controls";
import { GearsIcon, LayersIcon, MountainIcon, SparkWorldIcon, StatusMark } from "./importIcons";
import { analysisListing, USER_SWITCHABLE_FLAG, type ImportItem, type ImportItemId } from "./importItems";

const ITEM_ICONS: Record<ImportItemId, ComponentType<{ size?: number; className?: string }>> = {
  skinPack: ShirtIcon,
  worldPack: MountainIcon,
  dynamicWorldPack: SparkWorldIcon,
  behaviorPack: GearsIcon,
  resourcePack: LayersIcon,
  texturePack: PaletteIcon,
  arts: PicturesIcon,
};

interface AnalysisResultsProps {
  target: ImportTarget;
  analysis: PackAnalysis;
  importState: ImportState;
}

export function AnalysisResults({ target, analysis, importState }: AnalysisResultsProps) {
  const t = useAppStore((s) => s.t);
  const listing = analysisListing(target, analysis);

  if (listing.kind !== "items") {
    const key = listing.kind === "noItemsForType" ? "pack.import.noItemsForType" : "pack.import.noCompatibleContentFound";
    return (
      <p data-testid="import-items-empty" className="rounded-md border-2 border-dashed border-white/25 px-4 py-3 text-white/75">
        {t(key)}
      </p>
    );
  }

  const showStatus = importState.fileLoaded || importState.importing;
  return (
    <ul data-testid="import-items" className="flex flex-col gap-2">
      {listing.items.map((item) => (
        <ItemRow
          key={item.id}
          item={item}
          checked={importState.importFlags[item.flag]}
          switchable={item.flag === USER_SWITCHABLE_FLAG && !importState.importing}
          status={showStatus ? item.status(importState.importStatus) : null}
        />
      ))}
    </ul>
  );
}

interface ItemRowProps {
  item: ImportItem;
  checked: boolean;
  switchable: boolean;
  /** Null while no status is shown. */
  status: ImportStatus | null;
}

// The import sets statuses one by one while the host works: a row redraws only when its own
// flag or status changes.
const ItemRow = memo(function ItemRow({ item, checked, switchable, status }: ItemRowProps) {
  const t = useAppStore((s) => s.t);
  const setImportFlag = useAppStore((s) => s.setImportFlag);
  const Icon = ITEM_ICONS[item.id];
  const label = t(item.label);

  return (
    <li
      data-testid={`import-item-${item.id}`}
      className="flex min-h-14 items-center gap-4 rounded-md border-[3px] border-nearly-black bg-artic-skye/60 px-4 py-2"
    >
      <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-md border-2 border-nearly-black bg-night-skye">
        <Icon size={20} className="text-white" />
      </span>
      <span className="flex-1 truncate text-lg font-bold">{label}</span>
      <Hint text={t("bw.found")}>
        <span
          role="img"
          aria-label={t("bw.found")}
          className="flex h-7 w-7 items-center justify-center rounded-full border-2 border-nearly-black bg-success"
        >
          <CheckIcon size={16} strokeWidth={3.2} className="text-white" />
        </span>
      </Hint>
      <Toggle
        label={label}
        testId={`import-switch-${item.id}`}
        checked={checked}
        disabled={!switchable}
        onCheckedChange={(value) => setImportFlag(item.flag, value)}
      />
      <span className="flex w-7 justify-center">
        {status !== null && <StatusMark status={status} testId={`import-status-${item.id}`} />}
      </span>
    </li>
  );
});
