import { afterEach, describe, expect, it, vi } from "vitest";
import { freshStore, type Harness } from "./storeTestKit";
import { useAppStore } from "./appStore";

vi.mock("../services/logger", () => ({ debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn(), formatMessage: String }));
vi.mock("../services/analytics", () => ({ trackAnalytic: vi.fn() }));

describe("text function", () => {
  let harness: Harness | undefined;
  afterEach(() => harness?.uninstall());

  it("is replaced on every language change, so screens that select it show the new texts", async () => {
    harness = freshStore();
    const before = useAppStore.getState().t;
    expect(before("windowBar.files.file")).toBe("windowBar.files.file");

    await useAppStore.getState().changeLanguage("en", false);
    const english = useAppStore.getState().t;
    expect(english).not.toBe(before);
    expect(english("windowBar.files.file")).toBe("File");

    await useAppStore.getState().changeLanguage("es", false);
    const spanish = useAppStore.getState().t;
    expect(spanish).not.toBe(english);
    expect(spanish("windowBar.files.file")).toBe("Archivo");
  });
});
