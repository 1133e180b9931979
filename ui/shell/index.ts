export * from "./core";
export * as fs from "./fs";
export * as path from "./path";
export * from "./services";
