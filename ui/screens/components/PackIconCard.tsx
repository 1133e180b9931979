// The icon of one pack: the image when the project has one, else a drop zone for it, and the
// buttons to load, delete or copy the default icon. The card is disabled until its pack is
// there to take an icon (packIconRules.ts). Uploads go through the art store, which checks
// and converts the image; its refusals come back as results and are shown as toasts.
import { useRef, useState } from "react";
import { toast } from "sonner";
import type { ArtEntry } from "../../model/types";
import { useAppStore } from "../../store";
import { Button } from "./Button";
import { cn } from "./cn";
import { FileDropZone, type FileDropZoneHandle } from "./FileDropZone";
import { artImageSource, isPackIconCardEnabled, type IconPanelType, type PackIconType } from "./packIconRules";
import { Spinner } from "./Spinner";

export const ICON_FORMATS: readonly string[] = ["png", "jpg", "jpeg", "psd"];

export interface PackIconCardProps {
  iconType: PackIconType;
  art: ArtEntry | null;
  /** The card whose icon the others can copy; it has no "Duplicate Default" button. */
  isDefault?: boolean;
  panelType: IconPanelType;
}

export function PackIconCard({ iconType, art, isDefault = false, panelType }: PackIconCardProps) {
  const t = useAppStore((s) => s.t);
  const enabled = useAppStore((s) => isPackIconCardEnabled(s.project, iconType, panelType));
  const hasWorldIcon = useAppStore((s) => !!s.project?.arts?.worldIcon);
  const [uploading, setUploading] = useState(false);
  const zone = useRef<FileDropZoneHandle>(null);
  const shape = iconType === "worldIcon" ? "aspect-video" : "aspect-square";

  async function upload(files: File[]) {
    if (!enabled) return;
    setUploading(true);
    try {
      const result = await useAppStore.getState().onKeyArtFileChange(files, iconType, "fileList");
      if (!result.success) {
        const key = result.message ?? "bw.unknownError";
        const text = t(key, { correctSize: result.correctSize ?? "", fileName: result.fileName ?? "" });
        toast.error(text, { id: key, closeButton: true });
      }
    } finally {
      setUploading(false);
    }
  }

  const source = art ? artImageSource(art) : "";
  return (
    <div data-testid={`${iconType}-card`} className="flex flex-col gap-3">
      {art ? (
        source ? (
          <img
            data-testid={`${iconType}-image`}
            src={source}
            alt=""
            draggable={false}
            className={cn("w-full select-none rounded-md border-4 border-nearly-black object-cover", shape)}
          />
        ) : (
          // An entry whose image cannot be shown: an empty tile rather than a broken image.
          <div
            data-testid={`${iconType}-placeholder`}
            className={cn("w-full rounded-md border-4 border-nearly-black bg-slate-400", shape)}
          />
        )
      ) : (
        <div
          className={cn(
            "relative rounded-md border-4 border-nearly-black bg-slate-400 p-3",
            !enabled && "cursor-not-allowed opacity-50",
          )}
        >
          <FileDropZone
            ref={zone}
            id={`pack-icon-${iconType}`}
            formats={ICON_FORMATS}
            disabled={!enabled}
            aria-label={t("project.views.art.loadPackIcon")}
            onUpload={upload}
          />
          {uploading && (
            <span
              data-testid={`${iconType}-uploading`}
              role="status"
              className="absolute inset-0 flex items-center justify-center rounded-sm bg-nearly-black/40"
            >
              <Spinner size={40} tone="brand" />
            </span>
          )}
        </div>
      )}
      <div className="flex flex-wrap gap-2">
        {art ? (
          <Button
            variant="raspberry"
            size="sm"
            data-testid={`${iconType}-delete`}
            disabled={!enabled}
            onClick={() => void useAppStore.getState().deleteArt(iconType)}
          >
            {t("project.views.art.deletePackIcon")}
          </Button>
        ) : (
          <Button
            variant="pack"
            size="sm"
            data-testid={`${iconType}-load`}
            disabled={!enabled}
            onClick={() => zone.current?.open()}
          >
            {t("project.views.art.loadPackIcon")}
          </Button>
        )}
        {!isDefault && hasWorldIcon && (
          <Button
            variant="secondary"
            size="sm"
            data-testid={`${iconType}-duplicate`}
            disabled={!enabled}
            onClick={() => void useAppStore.getState().duplicateDefaultIcon(iconType)}
          >
            {t("project.views.art.duplicateDefault")}
          </Button>
        )}
      </div>
    </div>
  );
}
