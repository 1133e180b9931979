// The last step of every editor: the user starts packaging, watches the run, and then packages
// again or starts a new project. Views: idle (the start button and what the checks still
// find), running (the project's name, bouncing dots over a changing line, the run's bar),
// error (no dots; back to idle after at most 3 s) and success. In debug mode the build log
// sits below whichever view shows.
import { getProjectNameFormatted } from "../../model/projectName";
import { useAppStore } from "../../store";
import { Button } from "../components/Button";
import { useTimelineAligned } from "../components/useTimelineAligned";
import { CombineIcon } from "../components/icons";
import { BuildLogPanel } from "./BuildLogPanel";
import { FailingChecks } from "./FailingChecks";
import { PackagingProgressBar } from "./PackagingProgressBar";
import { SuccessView } from "./SuccessView";
import { usePackageScreen } from "./usePackageScreen";

const TITLE = "text-center text-5xl font-extrabold tracking-wide text-white [text-shadow:4px_4px_0_rgb(12,22,36)]";

// The dots hop a step (a twelfth of a second) apart from each other, two steps each, so that all
// three change in the same frames (useTimelineAligned.ts).
const HOP_STEP_MS = 1000 / 12;

function Dot({ step }: { step: number }) {
  const ref = useTimelineAligned<HTMLSpanElement>();
  return (
    <span
      ref={ref}
      className="h-5 w-5 animate-hop rounded-full border-4 border-nearly-black bg-shape-yellow"
      style={{ animationDelay: `${(step * HOP_STEP_MS).toFixed(3)}ms` }}
    />
  );
}

function BouncingDots() {
  return (
    <div data-testid="package-dots" aria-hidden="true" className="flex gap-3">
      {[0, 2, 4].map((step) => (
        <Dot key={step} step={step} />
      ))}
    </div>
  );
}

export function PackagePage() {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  const debug = useAppStore((s) => s.debug);
  const progress = useAppStore((s) => s.packagingProgress);
  const { view, packaging, currentMessage, startPackaging, packageAgain, startNewProject } = usePackageScreen();
  const title = packaging ? `${t("pack.packaging")} ${getProjectNameFormatted(project) ?? ""}` : t("project.package");

  return (
    <div data-testid="package-page" data-view={view} className="flex flex-col items-center gap-10 pt-6">
      {view === "success" ? (
        <SuccessView onPackageAgain={() => void packageAgain()} onStartNewProject={() => void startNewProject()} />
      ) : (
        <div className="flex w-full flex-col items-center gap-8">
          <h1 data-testid="package-title" className={TITLE}>
            {title}
          </h1>
          {view === "running" && (
            <div data-testid="package-running" className="flex w-full flex-col items-center gap-6">
              <BouncingDots />
              <p data-testid="package-message" aria-live="polite" className="min-h-[2rem] text-2xl font-bold text-white">
                {currentMessage ? t(currentMessage) : ""}
              </p>
              <PackagingProgressBar progress={progress} />
            </div>
          )}
          {view === "error" && (
            <p
              data-testid="package-error"
              role="alert"
              className="max-w-2xl rounded-lg border-4 border-nearly-black bg-destructive px-5 py-3 text-center text-lg font-bold text-white shadow-block"
            >
              {t("pack.packagingFailed")}
            </p>
          )}
          {!packaging && (
            <>
              <Button
                variant="raspberry"
                size="lg"
                data-testid="package-start"
                className="h-20 px-12 text-3xl"
                onClick={() => void startPackaging()}
              >
                <CombineIcon size={32} />
                {t("pack.startPackaging")}
              </Button>
              <FailingChecks />
            </>
          )}
        </div>
      )}
      {debug && <BuildLogPanel />}
    </div>
  );
}
