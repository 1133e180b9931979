// The pack writers: each puts one kind of pack into the submission layout.
export { packageSkinPack } from "./skinPack";
export { packageTexturePack } from "./texturePack";
export { packageWorldPack, packageDynamicWorldPack } from "./mapPack";
export { packageAddonPack } from "./addonPack";
export { fixPackManifests, fillMissingUUIDs } from "./fixPackManifests";
export { ProjectFiles } from "./projectFiles";
export { keepOnlySubmissionFolders } from "./report";
export type { LogFn, WriterContext, WriterIcons, WriterNames, WriterOutcome } from "./context";
export { fillEmptyTexts, normalizeVersion, dedupeDependencies } from "../packFormats";
