// The package screen's state over the store's packaging flags: which view shows, the progress
// line of the moment, and the three actions. The screen holds no packaging logic: it starts
// `packageProject` and reacts to the flags it moves.
//
// Timers: the progress tick (set up again whenever the checks pass or the pack type changes),
// the 3 s reset after an error (cancelled when the flag changes again or the screen closes),
// and two one-shot resets that may fire after the screen has closed, as they only clear store
// flags: `passedForPackaging` 1.5 s after a type-specific line, `packagingError` 2 s after a run.
import { useCallback, useEffect, useState } from "react";
import { useNavigate } from "react-router-dom";
import { useAnalytics } from "../../services/analytics";
import { useAppStore } from "../../store";
import { GENERAL_MESSAGES, pickMessage, tickPeriod, typeMessages } from "./progressMessages";

export type PackageView = "idle" | "running" | "error" | "success";

export const PASSED_RESET_MS = 1500;
export const ERROR_RESET_MS = 3000;
export const RUN_ERROR_RESET_MS = 2000;

/** The progress line's key: general lines, and the type's own once the checks have passed. */
function useProgressMessage(): string {
  const passedForPackaging = useAppStore((s) => s.passedForPackaging);
  const packType = useAppStore((s) => s.project?.packType);
  const [message, setMessage] = useState("");

  useEffect(() => {
    const timer = setInterval(() => {
      if (passedForPackaging) {
        setMessage(pickMessage(typeMessages(packType)));
        setTimeout(() => useAppStore.getState().setPassedForPackaging(false), PASSED_RESET_MS);
      } else {
        setMessage(pickMessage(GENERAL_MESSAGES));
      }
    }, tickPeriod());
    return () => clearInterval(timer);
  }, [passedForPackaging, packType]);

  return message;
}

/** On an error the archive of an earlier run is no longer shown; 3 s later the screen is idle again. */
function useErrorReset(): void {
  const packagingError = useAppStore((s) => s.packagingError);
  useEffect(() => {
    if (!packagingError) return;
    const store = useAppStore.getState();
    store.setOutputZipFile(null);
    const timer = setTimeout(() => {
      const later = useAppStore.getState();
      later.setPackagingError(false);
      later.setPackaging(false);
    }, ERROR_RESET_MS);
    return () => clearTimeout(timer);
  }, [packagingError]);
}

export function usePackageScreen() {
  const packaging = useAppStore((s) => s.packaging);
  const packagingError = useAppStore((s) => s.packagingError);
  const outputZipFile = useAppStore((s) => s.outputZipFile);
  const currentMessage = useProgressMessage();
  const { track } = useAnalytics();
  const navigate = useNavigate();
  useErrorReset();

  const showSuccess = !packaging && !packagingError && !!outputZipFile;
  const view: PackageView = showSuccess ? "success" : packagingError ? "error" : packaging ? "running" : "idle";

  const startPackaging = useCallback(async () => {
    try {
      await useAppStore.getState().packageProject();
    } catch {
      // packageProject reports its own failures; this is a last guard.
      useAppStore.getState().setPackagingError(true);
      useAppStore.getState().setPackaging(false);
    }
    const packType = useAppStore.getState().project?.packType;
    if (packType) void track("exportedPackagedType", packType);
    useAppStore.getState().setPackaging(false);
    setTimeout(() => useAppStore.getState().setPackagingError(false), RUN_ERROR_RESET_MS);
  }, [track]);

  const packageAgain = useCallback(async () => {
    const store = useAppStore.getState();
    store.setOutputZipFile(null);
    store.setPackaging(false);
    store.setPackagingError(false);
    await startPackaging();
  }, [startPackaging]);

  const startNewProject = useCallback(async () => {
    useAppStore.getState().setOutputZipFile(null);
    navigate("/");
    await useAppStore.getState().startFreshProject();
  }, [navigate]);

  return { view, packaging, currentMessage, startPackaging, packageAgain, startNewProject };
}
