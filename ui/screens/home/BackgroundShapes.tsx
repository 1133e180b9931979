// Flat shapes floating behind the home page; they idle gently while the animated layout is on.
import { motion } from "framer-motion";
import { useAppStore } from "../../store";
import { cn } from "../components/cn";

interface Shape {
  className: string;
  /** x offset, y offset (px) and duration (s) of the idle loop. */
  idle: readonly [number, number, number];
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

function Floating({ className, idle, animated }: Shape & { animated: boolean }) {
  const [x, y, duration] = idle;
  return (
    <motion.div
      className={cn("absolute", className)}
      animate={animated ? { x: [0, x, 0], y: [0, y, 0] } : { x: 0, y: 0 }}
      transition={animated ? { duration, ease: "easeInOut", repeat: Infinity } : { duration: 0.3 }}
    />
  );
}

export function BackgroundShapes() {
  const animated = useAppStore((s) => s.animatedLayout);
  return (
    <div aria-hidden="true" data-testid="home-shapes" data-animated={animated} className="pointer-events-none absolute inset-0 overflow-hidden">
      <div className="hidden 2xl:block">
        {WIDE.map((shape, i) => (
          <Floating key={i} {...shape} animated={animated} />
        ))}
      </div>
      <div className="2xl:hidden">
        {NARROW.map((shape, i) => (
          <Floating key={i} {...shape} animated={animated} />
        ))}
      </div>
      <motion.svg
        className="absolute bottom-[-2rem] right-[-1rem]"
        width="260"
        height="220"
        viewBox="0 0 260 220"
        animate={animated ? { x: [0, -6, 0], y: [0, 6, 0] } : { x: 0, y: 0 }}
        transition={animated ? { duration: 4, ease: "easeInOut", repeat: Infinity } : { duration: 0.3 }}
      >
        <polygon points="130,4 256,216 4,216" fill="#1E3A8A" stroke="rgb(12,22,36)" strokeWidth="6" strokeLinejoin="round" />
      </motion.svg>
    </div>
  );
}
