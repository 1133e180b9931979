// The import dialog: help for the target, the source chooser, the analysis results with the
// switches of the import flags, the running import's progress, and reset and import.
//
// The import state lives in the store and outlasts the dialog; the cross, Escape and an
// outside click end it (reset) as they close. Only the art switch is the user's to change;
// the other switches show what the analysis decided.
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { FolderIcon, ImportIcon } from "../components/icons";
import { AnalysisResults } from "./import/AnalysisResults";
import { Hint } from "./import/controls";
import { FileIcon, Spinner, UndoIcon } from "./import/importIcons";
import { canResetImport, canStartImport, HELP_TEXT_KEYS } from "./import/importItems";
import { ImportProgressBar } from "./import/ImportProgressBar";
import { useImportFlow } from "./import/useImportFlow";
import { CloseButton, Modal } from "./Modal";
import { useModals } from "./modalState";

function SectionTitle({ children }: { children: string }) {
  return <h3 className="mb-3 border-b-2 border-nearly-black/60 pb-1 text-base font-bold uppercase tracking-wide text-white/80">{children}</h3>;
}

export function ImportModal() {
  const t = useAppStore((s) => s.t);
  const importState = useAppStore((s) => s.importState);
  const { isImportModalOpen, importType } = useModals();
  const flow = useImportFlow(importType);
  const { packFilePath, packAnalysis, importing } = importState;
  const sourceBusy = importing || flow.choosing;

  return (
    <Modal isOpen={isImportModalOpen} onClose={flow.close} title=" " size="2xl" showCloseButton={false} testId="import-modal">
      <header className="flex items-start justify-between gap-6 border-b-4 border-nearly-black bg-artic-skye px-6 py-4">
        <div className="flex flex-col gap-1">
          <h2 className="text-2xl font-bold">{t("pack.import.modalImportMainTitle")}</h2>
          <p data-testid="import-help" className="leading-snug text-white/85">
            {t(HELP_TEXT_KEYS[importType])}
          </p>
        </div>
        <CloseButton onClick={flow.close} testId="import-close" />
      </header>

      <div className="flex min-h-0 flex-1 flex-col gap-6 overflow-y-auto px-6 py-5 scrollbar-thin">
        <section>
          <SectionTitle>{t("pack.import.selectSource")}</SectionTitle>
          <div className="flex flex-wrap items-center gap-4">
            <Button variant="night-skye" data-testid="import-open-file" disabled={sourceBusy} onClick={() => void flow.openSource(false)}>
              <FileIcon size={20} />
              {t("pack.import.openFile")}
            </Button>
            <Button variant="night-skye" data-testid="import-open-folder" disabled={sourceBusy} onClick={() => void flow.openSource(true)}>
              <FolderIcon size={20} />
              {t("pack.import.openFolder")}
            </Button>
            {flow.choosing && <Spinner size={22} className="text-white/80" />}
          </div>
          {packFilePath && (
            <p data-testid="import-selected" className="mt-3 break-all rounded-md bg-nearly-black/40 px-3 py-2 text-sm">
              <span className="font-bold">{t("bw.selected")}: </span>
              <span className="font-mono text-white/90">{packFilePath}</span>
            </p>
          )}
        </section>

        {/* Fades in by the stylesheet: the import often starts at once, and a height animated by
            script would lay the dialog out again on every frame while the analysis's work goes
            on. */}
        {packAnalysis && (
          <section data-testid="import-analysis" className="animate-fade-in">
            <SectionTitle>{t("pack.import.analysisResults")}</SectionTitle>
            <AnalysisResults target={importType} analysis={packAnalysis} importState={importState} />
          </section>
        )}
      </div>

      {importing && (
        <div className="border-t-4 border-nearly-black bg-night-skye px-6 py-4">
          <ImportProgressBar />
        </div>
      )}

      <footer className="flex items-center justify-between gap-4 border-t-4 border-nearly-black bg-nearly-black/60 px-6 py-3">
        <Hint text={t("pack.import.resetTooltip")}>
          <Button
            variant="raspberry"
            size="icon"
            data-testid="import-reset"
            aria-label={t("pack.import.resetTooltip")}
            disabled={!canResetImport(importState)}
            onClick={() => void flow.reset()}
            className="!bg-destructive"
          >
            <UndoIcon size={22} />
          </Button>
        </Hint>
        <Button
          variant="raspberry"
          data-testid="import-start"
          disabled={!canStartImport(importState, importType)}
          onClick={() => void flow.runImport()}
          className="min-w-[12rem]"
        >
          {importing ? <Spinner size={20} still /> : <ImportIcon size={20} />}
          {importing ? t("pack.import.status.importContent") : t("pack.import.importAction")}
        </Button>
      </footer>
    </Modal>
  );
}
