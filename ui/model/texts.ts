// Choosing the text entry that the pack forms edit.
import type { PackText } from "./types";

interface WithTexts {
  texts?: PackText[] | null;
}

/** The exact "en_US.lang" entry, else the first; an empty text when there is none. */
export function getDefaultTextLanguage(pack: WithTexts | null | undefined): PackText {
  const texts = pack?.texts;
  if (!texts || texts.length === 0) {
    return { packTextLanguage: "", packName: "", packDescription: "", translations: [] };
  }
  return texts.find((text) => text.packTextLanguage === "en_US.lang") ?? texts[0];
}

/** Index of the first English entry, whatever its letter case; 0 when there is none. */
export function getDefaultLangIndex(texts: readonly PackText[] | null | undefined): number {
  const index = texts?.findIndex((text) => text.packTextLanguage.toLowerCase() === "en_us.lang") ?? -1;
  return index < 0 ? 0 : index;
}
