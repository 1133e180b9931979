// Store actions whose work lives in modules still to come refuse clearly instead of failing
// silently: they log an error and answer a failure the caller already handles.
import { error } from "../services/logger";

export function refuse<T>(action: string, answer: T): T {
  void error(`[store] [${action}] → Not available in this build yet`);
  return answer;
}
