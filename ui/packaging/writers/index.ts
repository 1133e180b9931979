// The pack writers: each puts one kind of pack into the submission layout.
export { packageSkinPack } from "./skinPack";
export { packageTexturePack } from "./texturePack";
export { packageWorldPack, packageDynamicWorldPack } from "./mapPack";
export { packageAddonPack } from "./addonPack";
export { fixPackManifests, fillMissingUUIDs } from "./fixPackManifests";
export { clearUnnecesaryDirectories, outputRootOf, type LogFn, type SetErrorFn } from "./report";
export { fillEmptyTexts, normalizeVersion, dedupeDependencies } from "../packFormats";
