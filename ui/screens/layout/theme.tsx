// Light or dark look, chosen in local storage ("theme"), "system" following the OS.
import { createContext, useContext, useEffect, useState, type ReactNode } from "react";

export type ThemeChoice = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";

export const THEME_KEY = "theme";
const DEFAULT_THEME: ThemeChoice = "dark";

export function storedTheme(storage: Pick<Storage, "getItem"> = localStorage): ThemeChoice {
  let value: string | null = null;
  try {
    value = storage.getItem(THEME_KEY);
  } catch {
    // Storage can be unavailable; the default applies.
  }
  return value === "light" || value === "dark" || value === "system" ? value : DEFAULT_THEME;
}

const systemQuery = () => window.matchMedia?.("(prefers-color-scheme: dark)");

function resolve(choice: ThemeChoice): ResolvedTheme {
  if (choice !== "system") return choice;
  return systemQuery()?.matches === false ? "light" : "dark";
}

function apply(theme: ResolvedTheme): void {
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
}

const ThemeContext = createContext<ResolvedTheme>("dark");

export const useTheme = () => useContext(ThemeContext);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [choice] = useState(storedTheme);
  const [theme, setTheme] = useState<ResolvedTheme>(() => resolve(choice));
  const [mounted, setMounted] = useState(false);

  useEffect(() => {
    apply(theme);
  }, [theme]);

  useEffect(() => {
    setMounted(true);
    if (choice !== "system") return;
    const query = systemQuery();
    if (!query) return;
    const follow = () => setTheme(resolve("system"));
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, [choice]);

  // Nothing is drawn before the theme class is on the root, so no frame shows the wrong look.
  if (!mounted) return null;
  return <ThemeContext.Provider value={theme}>{children}</ThemeContext.Provider>;
}
