// The UI's message catalogs, loaded on demand one language at a time.
import { isUILanguage, type UILanguage } from "../model/languages";
import type { MessageCatalog } from "./catalog";

export { translate } from "./catalog";
export type { MessageCatalog, TextValues } from "./catalog";

const loaders: Record<UILanguage, () => Promise<{ default: unknown }>> = {
  en: () => import("./dictionaries/en.json"),
  es: () => import("./dictionaries/es.json"),
  fr: () => import("./dictionaries/fr.json"),
};

/** Loads the catalog of `code`; rejects for a language without one. */
export async function loadCatalog(code: string): Promise<MessageCatalog> {
  if (!isUILanguage(code)) throw new Error(`no message catalog for language "${code}"`);
  const module = await loaders[code]();
  return module.default as MessageCatalog;
}
