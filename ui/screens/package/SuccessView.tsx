// The view after a successful run: what was packaged, where the archive went and how large it
// is, a button that opens the folder holding it (the host opens only a folder the user saved
// an archive into), and the two ways on.
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { getProjectNameFormatted } from "../../model/projectName";
import { commands } from "../../shell/commands";
import { isShellApp } from "../../shell/core";
import { stat } from "../../shell/fs";
import { basename, dirname } from "../../shell/path";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { FolderIcon } from "../components/icons";
import { formatByteAmounts } from "../modals/import/progressText";

/** The archive's size in bytes; null while unknown or when it cannot be read. */
function useFileSize(path: string | null): number | null {
  const [size, setSize] = useState<number | null>(null);
  useEffect(() => {
    setSize(null);
    if (!path || !isShellApp()) return;
    let current = true;
    stat(path).then(
      (info) => current && setSize(info.size),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [path]);
  return size;
}

async function openFolder(archive: string, failureText: string): Promise<void> {
  let opened: unknown = false;
  try {
    opened = await commands.openSomething(dirname(archive));
  } catch (err) {
    useAppStore.getState().addError("[packaging] [openFolder] → Couldn't open the archive's folder | ", err);
  }
  if (opened !== true) toast.error(failureText, { id: "open-archive-folder-error", closeButton: true });
}

export function SuccessView({ onPackageAgain, onStartNewProject }: { onPackageAgain(): void; onStartNewProject(): void }) {
  const t = useAppStore((s) => s.t);
  const language = useAppStore((s) => s.language);
  const project = useAppStore((s) => s.project);
  const archive = useAppStore((s) => s.outputZipFile);
  const size = useFileSize(archive);
  const packName = getProjectNameFormatted(project) || t("pack.yourProject");

  return (
    <div data-testid="package-success" className="flex w-full max-w-3xl flex-col items-center gap-8 text-center text-white">
      <h1 className="text-5xl font-extrabold tracking-wide [text-shadow:4px_4px_0_rgb(12,22,36)]">{t("pack.packagedSuccessfully")}</h1>
      <p data-testid="package-success-description" className="max-w-2xl text-xl">
        {t("pack.packagedSuccessfullyDescription", { packName })}
      </p>
      {archive && (
        <div
          data-testid="package-archive"
          className="flex w-full items-center gap-4 rounded-lg border-4 border-nearly-black bg-night-skye/90 p-4 text-left shadow-block"
        >
          <FolderIcon size={32} className="shrink-0 text-shape-yellow" />
          <div className="min-w-0 flex-1">
            <p data-testid="package-archive-name" className="truncate text-lg font-bold" title={archive}>
              {basename(archive)}
            </p>
            <p className="truncate text-sm text-white/70" title={dirname(archive)}>
              {dirname(archive)}
            </p>
            {size !== null && (
              <p data-testid="package-archive-size" className="text-sm font-bold tabular-nums text-white/90">
                {/* The total of an amount is the size alone, in the unit that suits it. */}
                {t("pack.archive.size", { size: formatByteAmounts(size, size, language).total })}
              </p>
            )}
          </div>
          {isShellApp() && (
            <Button
              variant="night-skye"
              data-testid="package-open-folder"
              onClick={() => void openFolder(archive, t("pack.archive.openFolderError"))}
            >
              <FolderIcon size={18} />
              {t("pack.archive.openFolder")}
            </Button>
          )}
        </div>
      )}
      <div className="flex flex-wrap justify-center gap-6">
        <Button variant="raspberry" size="lg" data-testid="package-again" onClick={onPackageAgain}>
          {t("pack.packageAgain")}
        </Button>
        <Button variant="accent" size="lg" data-testid="package-start-new" onClick={onStartNewProject}>
          {t("pack.startNewProject")}
        </Button>
      </div>
    </div>
  );
}
