// The frame around every project page: step heading, back and forward bars, the step bar.
import { Outlet, useLocation, useNavigate } from "react-router-dom";
import { PackType } from "../../model/enums";
import { useAppStore, useStepsStore } from "../../store";
import { Button } from "../components/Button";
import { ChevronsLeftIcon, ChevronsRightIcon } from "../components/icons";
import { EditorShapes } from "./EditorShapes";
import { ProjectValidator } from "./ProjectValidator";
import { StepBar } from "./StepBar";
import { useSteps } from "./StepsProvider";

const withoutSlash = (path: string) => (path.length > 1 ? path.replace(/\/+$/, "") : path);

function AddSkinPackAction() {
  const t = useAppStore((s) => s.t);
  const packType = useAppStore((s) => s.project?.packType);
  const navigate = useNavigate();
  const hasSkins =
    packType === PackType.WORLD_SKIN || packType === PackType.MASHUP || packType === PackType.DYNAMIC_WORLD_SKIN;

  const add = async () => {
    await useAppStore.getState().createProject(PackType.SKIN);
    useStepsStore.getState().setCurrentStep(2);
    navigate("/project/skin-pack");
  };

  return (
    <Button variant="raspberry" data-testid="add-skin-pack" disabled={hasSkins} onClick={() => void add()}>
      {t("pack.world.addSkinPack")}
    </Button>
  );
}

function SideButton({ side }: { side: "back" | "forward" }) {
  const t = useAppStore((s) => s.t);
  const packType = useAppStore((s) => s.project?.packType);
  const { currentStep, steps } = useSteps();
  const navigate = useNavigate();
  const back = side === "back";
  const disabled = back ? currentStep === 0 : steps === currentStep + 1;

  const move = () => {
    if (!packType) return;
    const { project } = useAppStore.getState();
    const steps = useStepsStore.getState();
    navigate(back ? steps.goBackward(project) : steps.goForward(project));
  };

  const Icon = back ? ChevronsLeftIcon : ChevronsRightIcon;
  return (
    <button
      type="button"
      data-testid={back ? "step-back" : "step-forward"}
      aria-label={t(back ? "editor.back" : "editor.forward")}
      disabled={disabled}
      onClick={move}
      className="sticky top-1/2 flex h-96 max-h-[60vh] w-14 shrink-0 -translate-y-1/2 items-center justify-center rounded-md border-4 border-nearly-black bg-night-skye text-white shadow-block transition-colors hover:bg-raspberry disabled:pointer-events-none disabled:opacity-40"
    >
      <Icon size={32} />
    </button>
  );
}

export function EditorFrame() {
  const t = useAppStore((s) => s.t);
  const { pathname } = useLocation();
  const { sidebarSteps, currentStep } = useSteps();
  const page = withoutSlash(pathname);
  const title = sidebarSteps.title[currentStep];

  return (
    <ProjectValidator>
      <div data-testid="editor-frame" className="relative h-full overflow-y-auto overflow-x-hidden bg-berry-blue scrollbar-thin">
        <EditorShapes />
        <div className="relative flex min-h-full items-start gap-6 px-6 pb-32 pt-14">
          <SideButton side="back" />
          <main className="min-w-0 flex-1">
            {page !== "/project/package" && title && (
              <h1
                data-testid="step-title"
                className="mb-6 text-center text-5xl font-extrabold tracking-wide text-white [text-shadow:4px_4px_0_rgb(12,22,36)]"
              >
                {t(title)}
              </h1>
            )}
            <Outlet />
          </main>
          <SideButton side="forward" />
        </div>
      </div>
      <div className="pointer-events-none fixed inset-x-0 bottom-4 z-20 flex justify-center">
        <div className="pointer-events-auto flex w-4/5 items-center gap-4 rounded-lg border-4 border-nearly-black bg-nearly-black/60 px-4 py-2 backdrop-blur">
          <div className="flex min-w-[10rem] justify-start">{page === "/project/world" && <AddSkinPackAction />}</div>
          <div className="flex flex-1 justify-center">
            <StepBar />
          </div>
          <div className="min-w-[10rem]" />
        </div>
      </div>
    </ProjectValidator>
  );
}
