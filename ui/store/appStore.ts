// The application store: one flat record merged from the slices.
import { create } from "zustand";
import { createArtSlice } from "./artSlice";
import { createEditingSlice } from "./editingSlice";
import { createImportSlice } from "./importSlice";
import { createMessageSlice } from "./messageSlice";
import { createPackagingSlice } from "./packagingSlice";
import { createProjectSlice } from "./projectSlice";
import { createSessionSlice } from "./sessionSlice";
import { createSettingsSlice } from "./settingsSlice";
import { createSkinSlice } from "./skinSlice";
import type { AppState } from "./storeTypes";
import { createTextsSlice } from "./textsSlice";

export const useAppStore = create<AppState>()((...store) => ({
  ...createSessionSlice(...store),
  ...createProjectSlice(...store),
  ...createEditingSlice(...store),
  ...createTextsSlice(...store),
  ...createPackagingSlice(...store),
  ...createArtSlice(...store),
  ...createSettingsSlice(...store),
  ...createSkinSlice(...store),
  ...createImportSlice(...store),
  ...createMessageSlice(...store),
}));
