// The logger as store tests use it (`vi.mock("./logger")`): the real formatting helpers, with
// the four writers replaced by spies so nothing reaches a log file and tests can read the calls.
import { vi } from "vitest";

const actual = await vi.importActual<typeof import("../logger")>("../logger");

export * from "../logger";
export const debug = vi.fn<typeof actual.debug>(async () => undefined);
export const info = vi.fn<typeof actual.info>(async () => undefined);
export const warn = vi.fn<typeof actual.warn>(async () => undefined);
export const error = vi.fn<typeof actual.error>(async () => undefined);
