import { describe, expect, it, vi } from "vitest";
import { runLimited } from "./runLimited";

describe("runLimited", () => {
  it("answers in item order and rejects with the first failure once the running work has settled", async () => {
    expect(await runLimited([30, 10, 20], 2, async (ms, i) => new Promise((r) => setTimeout(() => r(i), ms)))).toEqual([
      0, 1, 2,
    ]);
    let running = 0;
    const work = vi.fn(async (item: number) => {
      running += 1;
      await new Promise((r) => setTimeout(r, item === 0 ? 1 : 5));
      running -= 1;
      if (item === 0) throw new Error("first");
    });
    await expect(runLimited([0, 1, 2, 3], 2, work)).rejects.toThrow("first");
    expect(running).toBe(0);
    expect(work).toHaveBeenCalledTimes(2);
  });
});
