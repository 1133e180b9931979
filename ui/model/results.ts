// Results that cross module boundaries instead of exceptions.

/** Result of a validation check, a pack writer or saving the arts. `message` and `type` are
 *  catalog keys (or literals shown as they stand). */
export interface CheckResult {
  success: boolean;
  message?: string;
  type?: string;
}

/** Result of an art or settings action that the UI turns into a toast. */
export interface ActionResult {
  success: boolean;
  message?: string;
  correctSize?: string;
  fileName?: string;
}
