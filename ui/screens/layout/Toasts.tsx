// The toast area: one icon per kind, following the UI's theme.
import { Toaster } from "sonner";
import { Spinner } from "../components/Spinner";
import { useTheme } from "./theme";

const circle = (fill: string, mark: JSX.Element) => (
  <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
    <circle cx="10" cy="10" r="10" fill={fill} />
    {mark}
  </svg>
);

const exclamation = (
  <path d="M10 5v6M10 14.5v.5" stroke="white" strokeWidth="2.4" strokeLinecap="round" />
);

const ICONS = {
  success: circle("#30a46c", <path d="M5.5 10.5l3 3 6-7" stroke="white" strokeWidth="2.4" fill="none" strokeLinecap="round" strokeLinejoin="round" />),
  info: circle("#3e8ef7", exclamation),
  warning: circle("#f5a524", exclamation),
  error: (
    <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
      <path d="M6 1h8l5 5v8l-5 5H6l-5-5V6z" fill="#e5484d" />
      <path d="M7 7l6 6M13 7l-6 6" stroke="white" strokeWidth="2.2" strokeLinecap="round" />
    </svg>
  ),
  loading: <Spinner size={20} tone="accent" />,
};

export function Toasts() {
  const theme = useTheme();
  return (
    <Toaster
      theme={theme}
      position="bottom-right"
      duration={3000}
      icons={ICONS}
      toastOptions={{
        className: "font-sans !border-4 !border-nearly-black !rounded-md !shadow-block",
        style: { fontFamily: "Catamaran, 'Catamaran Fallback', Arial, sans-serif", fontSize: "15px" },
      }}
    />
  );
}
