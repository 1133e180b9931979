// Flat shapes floating behind the home page; they idle gently while the animated layout is on
// (idleMotion.ts tells how, and why in steps), and rest at their places when it is off.
//
// They also rest while the import dialog is open (choosing, analysing and importing happen
// behind it) and while an import or a packaging run is under way: without a GPU every frame the
// web view draws costs CPU that the analysis and the extraction need.
import { useContext, useEffect, useRef, type RefObject } from "react";
import { useAppStore } from "../../store";
import { cn } from "../components/cn";
import { ModalContext } from "../modals/modalState";
import { IDLE_STEP_MS, idleOffset, type IdleLoop } from "./idleMotion";

interface Shape {
  className: string;
  /** x offset, y offset (px) and duration (s) of the idle loop. */
  idle: IdleLoop;
}

const IDLE = [
  [6, -6, 4],
  [-6, 6, 5],
  [6, -6, 4.5],
  [-4.5, 4.5, 3.5],
  [4.5, -4.5, 4],
  [8, 8, 6],
] as const;

const BORDER = "border-[6px] border-nearly-black";

// Purple rectangle, two yellow squares, magenta diamond, magenta rectangle, sky circle.
const WIDE: readonly Shape[] = [
  { className: `left-[6%] top-[16%] h-32 w-64 bg-shape-purple ${BORDER}`, idle: IDLE[0] },
  { className: `left-[22%] top-[62%] h-20 w-20 bg-shape-yellow ${BORDER}`, idle: IDLE[1] },
  { className: `right-[20%] top-[22%] h-16 w-16 bg-shape-yellow ${BORDER}`, idle: IDLE[2] },
  { className: `right-[8%] top-[52%] h-28 w-28 rotate-45 bg-shape-magenta ${BORDER}`, idle: IDLE[3] },
  { className: `left-[4%] bottom-[8%] h-24 w-56 bg-shape-magenta ${BORDER}`, idle: IDLE[4] },
  { className: `right-[34%] -top-32 h-64 w-64 rounded-full bg-shape-sky ${BORDER}`, idle: IDLE[5] },
];

const NARROW: readonly Shape[] = [
  { className: `-left-10 top-[12%] h-20 w-40 bg-shape-purple ${BORDER}`, idle: IDLE[0] },
  { className: `left-[6%] top-[70%] h-12 w-12 bg-shape-yellow ${BORDER}`, idle: IDLE[1] },
  { className: `right-[8%] top-[14%] h-10 w-10 bg-shape-yellow ${BORDER}`, idle: IDLE[2] },
  { className: `-right-6 top-[55%] h-16 w-16 rotate-45 bg-shape-magenta ${BORDER}`, idle: IDLE[3] },
  { className: `-left-6 bottom-[4%] h-14 w-32 bg-shape-magenta ${BORDER}`, idle: IDLE[4] },
  { className: `right-[30%] -top-24 h-40 w-40 rounded-full bg-shape-sky ${BORDER}`, idle: IDLE[5] },
];

const TRIANGLE_IDLE: IdleLoop = [-6, 6, 4];
const REST = "0px 0px";
// Turning the motion off glides every shape back to its place.
const BACK_TO_REST = "translate 0.3s";

/**
 * Steps the idle motion of the container's shapes (the elements with a data-idle loop) while
 * `animated`. The offset goes to the `translate` property, which adds to a shape's own
 * transform (the diamond's turn) instead of replacing it.
 */
function useIdleMotion(container: RefObject<HTMLDivElement | null>, animated: boolean) {
  useEffect(() => {
    const elements = () => Array.from(container.current?.querySelectorAll<HTMLElement>("[data-idle]") ?? []);
    if (!animated) {
      for (const element of elements()) {
        element.style.transition = BACK_TO_REST;
        element.style.translate = REST;
      }
      return;
    }
    // The shapes and their loops, read once: they stay while the motion runs.
    const shapes: Array<[HTMLElement, IdleLoop]> = [];
    for (const element of elements()) {
      const [a, b, duration, ...rest] = (element.dataset.idle ?? "").split(",").map(Number);
      if (rest.length > 0 || ![a, b, duration].every(Number.isFinite) || !(duration > 0)) continue;
      element.style.transition = "";
      shapes.push([element, [a, b, duration]]);
    }
    const started = performance.now();
    const step = () => {
      const seconds = (performance.now() - started) / 1000;
      for (const [element, loop] of shapes) {
        const { x, y } = idleOffset(seconds, loop);
        element.style.translate = `${x.toFixed(2)}px ${y.toFixed(2)}px`;
      }
    };
    step();
    const timer = setInterval(step, IDLE_STEP_MS);
    return () => clearInterval(timer);
  }, [container, animated]);
}

const idleOf = (loop: IdleLoop) => loop.join(",");

export function BackgroundShapes() {
  const animated = useAppStore((s) => s.animatedLayout);
  const busy = useAppStore((s) => s.importState.importing || s.packaging);
  // Outside the dialogs' provider (a test drawing the shapes alone) no dialog is open.
  const importDialogOpen = useContext(ModalContext)?.isImportModalOpen ?? false;
  const container = useRef<HTMLDivElement>(null);
  useIdleMotion(container, animated && !busy && !importDialogOpen);
  return (
    <div
      ref={container}
      aria-hidden="true"
      data-testid="home-shapes"
      data-animated={animated}
      className="pointer-events-none absolute inset-0 overflow-hidden"
    >
      <div className="hidden 2xl:block">
        {WIDE.map((shape, i) => (
          <div key={i} data-idle={idleOf(shape.idle)} className={cn("absolute", shape.className)} />
        ))}
      </div>
      <div className="2xl:hidden">
        {NARROW.map((shape, i) => (
          <div key={i} data-idle={idleOf(shape.idle)} className={cn("absolute", shape.className)} />
        ))}
      </div>
      <svg
        data-idle={idleOf(TRIANGLE_IDLE)}
        className="absolute bottom-[-2rem] right-[-1rem]"
        width="260"
        height="220"
        viewBox="0 0 260 220"
      >
        <polygon points="130,4 256,216 4,216" fill="#1E3A8A" stroke="rgb(12,22,36)" strokeWidth="6" strokeLinejoin="round" />
      </svg>
    </div>
  );
}
