// The application store is one flat record merged from slices, each in its own module.
import type { StateCreator } from "zustand";
import type { ArtSlice } from "./artSlice";
import type { EditingSlice } from "./editingSlice";
import type { ImportSlice } from "./importSlice";
import type { MessageSlice } from "./messageSlice";
import type { PackagingSlice } from "./packagingSlice";
import type { ProjectSlice } from "./projectSlice";
import type { SessionSlice } from "./sessionSlice";
import type { SettingsSlice } from "./settingsSlice";
import type { SkinSlice } from "./skinSlice";
import type { TextsSlice } from "./textsSlice";

export type AppState = SessionSlice &
  ProjectSlice &
  EditingSlice &
  TextsSlice &
  PackagingSlice &
  ArtSlice &
  SettingsSlice &
  SkinSlice &
  ImportSlice &
  MessageSlice;

export type SliceCreator<Slice> = StateCreator<AppState, [], [], Slice>;
