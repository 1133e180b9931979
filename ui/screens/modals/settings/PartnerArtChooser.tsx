// The default partner art: a preview with "Delete Image", or "Select Image" to choose one.
import { useRef, type ChangeEvent } from "react";
import { toast } from "sonner";
import { convertPsdToJpeg } from "../../../packaging/images";
import { useAppStore } from "../../../store";
import { Button } from "../../components/Button";

const ACCEPTED = ["image/png", "image/jpeg"];

/** A PSD becomes a JPEG of its composite image; anything but PNG or JPEG is refused (null). */
async function usableImage(file: File): Promise<File | null> {
  if (file.name.toLowerCase().endsWith(".psd")) {
    try {
      return await convertPsdToJpeg(file);
    } catch {
      return null;
    }
  }
  return ACCEPTED.includes(file.type) ? file : null;
}

export function PartnerArtChooser() {
  const t = useAppStore((s) => s.t);
  const art = useAppStore((s) => s.defaultPartnerArt);
  const input = useRef<HTMLInputElement>(null);

  const choose = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    const image = await usableImage(file);
    if (!image) {
      toast.error(t("project.views.art.errors.imageInvalidFormat"));
      return;
    }
    const result = await useAppStore.getState().uploadDefaultPartnerArt(image);
    if (!result.success) {
      const message = result.message ?? "bw.unknownError";
      const values = { correctSize: result.correctSize ?? "", fileName: result.fileName ?? "" };
      toast.error(t(message, values), { id: message });
    }
  };

  const preview = art?.url_blob_path || art?.virtual_path;
  return (
    <div className="flex flex-col gap-3">
      <h3 className="text-lg">
        {t("settings.defaultPartnerArt")} <small className="text-sm font-normal normal-case text-white/70">(1920 x 1080)</small>
      </h3>
      {art ? (
        <div className="flex items-end gap-4">
          {preview && (
            <img
              src={preview}
              alt={t("settings.defaultPartnerArt")}
              className="aspect-video max-h-[150px] max-w-[270px] rounded border-4 border-nearly-black object-cover"
            />
          )}
          <Button variant="raspberry" size="sm" data-testid="partner-art-delete" onClick={() => void useAppStore.getState().deleteDefaultPartnerArt()}>
            {t("settings.deleteImage")}
          </Button>
        </div>
      ) : (
        <div>
          <Button variant="night-skye" size="sm" data-testid="partner-art-select" onClick={() => input.current?.click()}>
            {t("settings.selectImage")}
          </Button>
          <input ref={input} type="file" accept="image/png,image/jpeg,.psd" hidden onChange={(e) => void choose(e)} />
        </div>
      )}
    </div>
  );
}
