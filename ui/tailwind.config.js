// The bounce of `animate-bounce` (translateY(-25%) at the ends, falling with ease-in to 0 at the
// middle and rising with ease-out) sampled at twelve instants; the rise mirrors the fall.
const HOP_FALL = [-25, -24.6, -23.4, -21, -17.1, -11, 0];

function hopKeyframes() {
  const heights = [...HOP_FALL, ...HOP_FALL.slice(1, -1).reverse()];
  const frames = {};
  heights.forEach((height, i) => {
    frames[`${((i * 100) / heights.length).toFixed(3)}%`] = { transform: height ? `translateY(${height}%)` : "none" };
  });
  return { ...frames, "100%": frames["0.000%"] };
}

/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./{screens,shell,store,packaging,model,text}/**/*.{ts,tsx}", "./*.tsx"],
  darkMode: "class",
  theme: {
    extend: {
      fontFamily: {
        sans: ["Catamaran", "Catamaran Fallback", "Arial", "sans-serif"],
      },
      colors: {
        raspberry: "rgb(199 27 119 / <alpha-value>)",
        "night-skye": "rgb(36 50 106 / <alpha-value>)",
        "artic-skye": "rgb(62 78 145 / <alpha-value>)",
        "berry-blue": "rgb(42 100 176 / <alpha-value>)",
        "nearly-black": "rgb(12 22 36 / <alpha-value>)",
        // Accent of each pack-type tile.
        pack: {
          skin: "#f0b429",
          world: "#3fae5a",
          dynamicWorld: "#8b5cf6",
          texture: "#ef6c35",
          mashup: "#c71b77",
        },
        shape: {
          purple: "#74008e",
          yellow: "#d7b900",
          magenta: "#c60077",
          sky: "#55b0d4",
          navy: "#1E3A8A",
        },
        warning: "#f5a524",
        destructive: "#e5484d",
        success: "#30a46c",
        info: "#3e8ef7",
      },
      borderWidth: { 3: "3px", 6: "6px" },
      boxShadow: {
        block: "4px 4px 0 0 rgb(12 22 36)",
        "block-sm": "2px 2px 0 0 rgb(12 22 36)",
      },
      keyframes: {
        "modal-in": { from: { opacity: "0", transform: "translate(-50%, -50%) scale(0.95)" } },
        "modal-out": { to: { opacity: "0", transform: "translate(-50%, -50%) scale(0.95)" } },
        "fade-in": { from: { opacity: "0" } },
        "fade-out": { to: { opacity: "0" } },
        "progress-sweep": { from: { transform: "translateX(-100%)" }, to: { transform: "translateX(300%)" } },
        // Each of its twelve instants is held until the next (see `hop` below).
        hop: hopKeyframes(),
      },
      animation: {
        // Busy marks turn in twelve steps a second instead of at the display's rate: without a
        // GPU every frame the web view draws is painted and copied by both processes, and a
        // smoothly turning 16 px ring kept about a sixth of a core busy through a whole import.
        spin: "spin 1s steps(12) infinite",
        "modal-in": "modal-in 200ms ease-out",
        "modal-out": "modal-out 200ms ease-in forwards",
        "fade-in": "fade-in 200ms ease-out",
        "fade-out": "fade-out 200ms ease-in forwards",
        // An unknown share of work done: twelve steps a second, for the reason of `spin` (the
        // same step, so that both step together: useTimelineAligned.ts).
        "progress-sweep": "progress-sweep 1.5s steps(18) infinite",
        // Packaging's bouncing dots, twelve frames a second for the reason of `spin`.
        hop: "hop 1s steps(1, end) infinite",
      },
    },
  },
  plugins: [],
};
