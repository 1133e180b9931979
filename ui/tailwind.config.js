/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./{screens,shell,store,packaging,model,text}/**/*.{ts,tsx}", "./*.tsx"],
  darkMode: "class",
  theme: { extend: {} },
  plugins: [],
};
