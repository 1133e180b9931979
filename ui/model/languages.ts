// Languages of the UI's own message catalogs (not of pack texts).
export const AVAILABLE_LANGUAGES = ["en", "es", "fr"] as const;
export type UILanguage = (typeof AVAILABLE_LANGUAGES)[number];

export const LANGUAGE_LABELS: Readonly<Record<UILanguage, string>> = Object.freeze({
  en: "English",
  es: "Español",
  fr: "Français",
});

export function isUILanguage(code: unknown): code is UILanguage {
  return typeof code === "string" && (AVAILABLE_LANGUAGES as readonly string[]).includes(code);
}
