// The shell around every page, outermost first: theme, tooltips, dialogs; then the window bar,
// the page inside tips, steps, error catching and the start-up gate; the update flow, the save
// flushes and the toasts.
import * as Tooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";
import { StepsProvider } from "../editor/StepsProvider";
import { ModalProvider } from "../modals/ModalProvider";
import { WindowBar } from "../windowBar/WindowBar";
import { ErrorHandler } from "./ErrorHandler";
import { StartupGate } from "./StartupGate";
import { ThemeProvider } from "./theme";
import { TipsProvider } from "./tips";
import { Toasts } from "./Toasts";
import { useSaveFlushes } from "./useSaveFlushes";
import { useUpdateFlow } from "./useUpdateFlow";

function UpdateFlow() {
  useUpdateFlow();
  return null;
}

function SaveFlushes() {
  useSaveFlushes();
  return null;
}

export function RootLayout({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider>
      <Tooltip.Provider delayDuration={300}>
        <ModalProvider>
          <div className="flex h-full flex-col">
            <WindowBar />
            <TipsProvider>
              <StepsProvider>
                <ErrorHandler>
                  <StartupGate>
                    <div className="min-h-0 flex-1">{children}</div>
                  </StartupGate>
                </ErrorHandler>
              </StepsProvider>
            </TipsProvider>
          </div>
          <UpdateFlow />
          <SaveFlushes />
          <Toasts />
        </ModalProvider>
      </Tooltip.Provider>
    </ThemeProvider>
  );
}
