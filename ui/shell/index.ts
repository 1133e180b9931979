export * from "./core";
export * from "./commands";
export * as fs from "./fs";
export * as path from "./path";
export * from "./services";
