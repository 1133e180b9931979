// The project model: records, enumerations, templates, routes and pure helpers.
export * from "./enums";
export type * from "./types";
export * from "./templates";
export * from "./routes";
export * from "./languages";
export * from "./packType";
export * from "./texts";
export * from "./projectName";
export type * from "./results";
