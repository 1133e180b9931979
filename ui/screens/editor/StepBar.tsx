// The row of step buttons at the bottom of the editor: where the user is, and what passes.
import { Fragment, useMemo, type KeyboardEvent } from "react";
import { useNavigate } from "react-router-dom";
import { getSidebarSteps } from "../../packaging/validation/sidebarSteps";
import { useAppStore } from "../../store";
import { cn } from "../components/cn";
import {
  CombineIcon,
  GlobeIcon,
  PaletteIcon,
  PicturesIcon,
  PuzzleIcon,
  ShirtIcon,
} from "../components/icons";
import { connectorColor, STEP_COLOR_CLASSES, stepColor } from "./stepColors";
import { stepPasses } from "./stepChecks";
import { useSteps } from "./StepsProvider";

const STEP_ICONS: Record<string, typeof PicturesIcon> = {
  "project.art": PicturesIcon,
  "project.skinPack": ShirtIcon,
  "project.world": GlobeIcon,
  "project.dynamicWorld": PuzzleIcon,
  "project.texturePack": PaletteIcon,
  "project.addOn": PuzzleIcon,
  "project.package": CombineIcon,
};

export function StepBar() {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  const editingSkin = useAppStore((s) => s.editingSkin);
  const { currentStep, setCurrentStep } = useSteps();
  const navigate = useNavigate();

  const list = getSidebarSteps(project?.packType);
  const passes = useMemo(() => list.title.map((title) => stepPasses(title, project)), [project]); // eslint-disable-line react-hooks/exhaustive-deps

  const go = (index: number) => {
    navigate(list.stepsPath[index]);
    setCurrentStep(index);
  };

  const onKeyDown = (event: KeyboardEvent, index: number) => {
    if (event.key === " ") {
      event.preventDefault();
      go(index);
    } else if (event.key === "Enter") {
      // Enter is left to its release; the button's own click on Enter is not a step change.
      event.preventDefault();
    }
  };

  const onKeyUp = (event: KeyboardEvent, index: number) => {
    // Enter belongs to the skin editor while a skin is open in it.
    if (event.key === "Enter" && !editingSkin) go(index);
  };

  const indices = list.title.map((_, i) => i).slice(1);
  return (
    <nav data-testid="step-bar" className="flex items-center">
      {indices.map((index) => {
        const color = stepColor(index, currentStep, passes[index]);
        const Icon = STEP_ICONS[list.title[index]] ?? PuzzleIcon;
        const last = index === indices[indices.length - 1];
        return (
          <Fragment key={list.stepsPath[index]}>
            <button
              type="button"
              data-testid={`step-${index}`}
              data-color={color}
              aria-current={index === currentStep ? "step" : undefined}
              title={t(list.title[index])}
              aria-label={t(list.title[index])}
              onClick={(e) => {
                // Keyboard activation is handled above; a click carries a pointer position.
                if (e.detail > 0) go(index);
              }}
              onKeyDown={(e) => onKeyDown(e, index)}
              onKeyUp={(e) => onKeyUp(e, index)}
              className={cn(
                "flex h-12 w-12 shrink-0 items-center justify-center rounded-full border-4 border-nearly-black text-white shadow-block-sm transition-colors hover:bg-raspberry hover:text-white focus-visible:outline focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-white",
                STEP_COLOR_CLASSES[color].button,
              )}
            >
              <Icon size={22} />
            </button>
            {!last && (
              <span
                data-testid={`step-line-${index}`}
                className={cn(
                  "h-2 min-w-4 flex-1 border-y-2 border-nearly-black",
                  STEP_COLOR_CLASSES[connectorColor(index, currentStep, passes[index])].line,
                )}
              />
            )}
          </Fragment>
        );
      })}
    </nav>
  );
}
