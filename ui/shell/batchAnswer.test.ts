import { describe, expect, it } from "vitest";
import { READ_BATCH_NAMES, READS_IN_FLIGHT, decodeBatchAnswer, encodeBatchAnswer, readInBatches } from "./batchAnswer";

const bytes = (text: string) => ({ kind: "bytes" as const, bytes: new TextEncoder().encode(text) });
const text = (read: { kind: string; bytes?: Uint8Array; reason?: string }) =>
  read.bytes ? new TextDecoder().decode(read.bytes) : `${read.kind}: ${read.reason ?? ""}`;

describe("batch answers", () => {
  it("read back as written, and a broken or miscounted answer rejects", () => {
    const answer = encodeBatchAnswer([bytes("é"), { kind: "missing", reason: "not found" }, bytes(""), { kind: "deferred" }]);
    expect(decodeBatchAnswer(answer, 4).map(text)).toEqual(["é", "missing: not found", "", "deferred: "]);
    expect(() => decodeBatchAnswer(answer, 3)).toThrow(/4 items for 3 names/);
    expect(() => decodeBatchAnswer(answer.subarray(0, answer.length - 1), 4)).toThrow(/malformed|cut short/);
    expect(() => decodeBatchAnswer(Uint8Array.of(9, 0, 0, 0, 0), 1)).toThrow(/malformed/);
  });

  it("asks again for what a call deferred, keeping every read in the order of the names", async () => {
    const names = Array.from({ length: READ_BATCH_NAMES + 3 }, (_, i) => `texts/${i}.lang`);
    const asked: string[][] = [];
    // A host whose answers hold two contents at most.
    const reads = await readInBatches(names, async (batch) => {
      asked.push(batch);
      return encodeBatchAnswer(batch.map((name, i) => (i < 2 ? bytes(name) : { kind: "deferred" })));
    });
    expect(reads.map(text)).toEqual(names);
    expect(asked[0]).toHaveLength(READ_BATCH_NAMES);
    expect(asked[1]).toEqual(names.slice(READ_BATCH_NAMES));
    expect(asked[2].slice(0, 2)).toEqual([names[2], names[3]]);
    expect(asked.flat().filter((name) => name === names[0])).toHaveLength(1);
  });

  it("keeps a few calls under way at once, answering in the names' order whatever order they end in", async () => {
    const names = Array.from({ length: READ_BATCH_NAMES * (READS_IN_FLIGHT + 2) }, (_, i) => `texts/${i}.lang`);
    let underWay = 0;
    let most = 0;
    let calls = 0;
    const reads = await readInBatches(names, async (batch) => {
      const call = calls++;
      underWay += 1;
      most = Math.max(most, underWay);
      // Later calls end first.
      await new Promise((resolve) => setTimeout(resolve, (READS_IN_FLIGHT + 2 - call) * 2));
      underWay -= 1;
      return encodeBatchAnswer(batch.map(bytes));
    });
    expect(reads.map(text)).toEqual(names);
    expect(calls).toBe(READS_IN_FLIGHT + 2);
    expect(most).toBe(READS_IN_FLIGHT);
  });

  it("stops instead of looping when a host defers everything", async () => {
    await expect(readInBatches(["a"], async () => encodeBatchAnswer([{ kind: "deferred" }]))).rejects.toThrow(/deferred every item/);
  });
});
