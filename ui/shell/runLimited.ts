// Work on many items, a few at a time: image conversions, batch reads from the host.

/**
 * Runs `work` on every item, at most `limit` at once, starting them in item order; answers the
 * results in item order. After the first failure no further item starts; it rejects with that
 * failure once the running ones have settled, so nothing is still working when it returns.
 */
export async function runLimited<T, R>(
  items: readonly T[],
  limit: number,
  work: (item: T, index: number) => Promise<R>,
): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  let failure: { error: unknown } | null = null;

  async function worker(): Promise<void> {
    while (!failure && next < items.length) {
      const index = next++;
      try {
        results[index] = await work(items[index], index);
      } catch (error) {
        failure ??= { error };
      }
    }
  }

  const workers = Math.max(1, Math.min(limit, items.length));
  await Promise.all(Array.from({ length: workers }, worker));
  if (failure) throw (failure as { error: unknown }).error;
  return results;
}
