// The message slice: the catalog of the UI language and the text function.
import { loadCatalog, translate, type MessageCatalog, type TextValues } from "../text";
import { warn } from "../services/logger";
import type { SliceCreator } from "./storeTypes";

export interface MessageSlice {
  messages: MessageCatalog;
  isLanguageLoaded: boolean;
  changeLanguage(code: string, save?: boolean): Promise<void>;
  changeMessages(messages: MessageCatalog): void;
  t(key: string, values?: TextValues): string;
}

// A new text function per catalog: components that select `t` re-render when the
// language changes, which a single stable function would never make them do.
const textFunction = (messages: MessageCatalog) => (key: string, values?: TextValues) =>
  translate(messages, key, values);

export const createMessageSlice: SliceCreator<MessageSlice> = (set, get) => ({
  messages: {},
  isLanguageLoaded: false,

  async changeLanguage(code, save = true) {
    if (get().isLanguageLoaded && code === get().language) return;
    let messages: MessageCatalog;
    try {
      messages = await loadCatalog(code);
    } catch {
      void warn("Loading Default Messages for EN_US");
      messages = await loadCatalog("en");
    }
    // The requested code is kept even when English stands in for it.
    set({ language: code, messages, t: textFunction(messages), isLanguageLoaded: true });
    if (save) await get().saveSettings();
  },

  changeMessages: (messages) => set({ messages, t: textFunction(messages) }),

  t: textFunction({}),
});
