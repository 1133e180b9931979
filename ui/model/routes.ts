// The UI's routes; editor step lists are made of these.
export const AppRoutes = Object.freeze({
  HOME: "/",
  PROJECT: Object.freeze({
    ART: "/project/art/",
    SKIN_PACK: "/project/skin-pack/",
    WORLD: "/project/world/",
    DYNAMIC: "/project/dynamic/",
    TEXTURE_PACK: "/project/texture-pack/",
    ADDON: "/project/addon/",
    PACKAGE: "/project/package/",
  }),
} as const);
