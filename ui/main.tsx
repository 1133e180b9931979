import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles/index.css";
import * as imagesModule from "./packaging/images";
import * as skinsModule from "./packaging/skins";
import { App } from "./screens/App";
import * as shell from "./shell";
import { useAppStore, useStepsStore } from "./store";
import * as analyticsModule from "./services/analytics";
import { attachAppStore, initCrashReporter } from "./services/crashReporter";
import { installGlobalErrorHandlers } from "./services/errorHandling";
import * as loggerModule from "./services/logger";
import { exposeForTests } from "./testing/exposeForTests";

exposeForTests("shell", shell);
exposeForTests("store", { useAppStore, useStepsStore });
exposeForTests("images", imagesModule);
exposeForTests("skins", skinsModule);
exposeForTests("logger", loggerModule);
exposeForTests("analytics", analyticsModule);

// Reports and handlers come first, so an error during the first render is caught too. They sit
// below the store, so the store is handed to them here rather than imported by them.
attachAppStore(useAppStore);
initCrashReporter();
installGlobalErrorHandlers();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
