import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import * as shell from "./shell";
import { exposeForTests } from "./testing/exposeForTests";

exposeForTests("shell", shell);

// Placeholder start page until the application shell lands: proves the host round trip.
function StartPage() {
  const [menuAction, setMenuAction] = useState<string | null>(null);
  useEffect(() => {
    const pending = shell.listen<string>("menu-action", (e) => setMenuAction(e.payload));
    return () => {
      pending.then((unlisten) => unlisten());
    };
  }, []);
  return (
    <main style={{ fontFamily: "sans-serif", padding: 48, color: "#eee", background: "#1e1e1e", minHeight: "100vh" }}>
      <h1>Stowmark By Larkspan</h1>
      <p data-testid="route">{window.location.pathname}</p>
      <p data-testid="shell">{shell.isShellApp() ? "desktop" : "browser"}</p>
      <p data-testid="menu-action">{menuAction ?? ""}</p>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <StartPage />
  </StrictMode>,
);
