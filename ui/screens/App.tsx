// Routes of the app: the home page, the project pages inside the editor frame, and not-found.
import { BrowserRouter, Route, Routes } from "react-router-dom";
import { EditorFrame } from "./editor/EditorFrame";
import { HomePage } from "./home/HomePage";
import { RootLayout } from "./layout/RootLayout";
import { NotFoundPage } from "./NotFoundPage";
import { ProjectPage } from "./project/ProjectPages";

const PROJECT_PAGES = ["art", "skin-pack", "world", "dynamic", "texture-pack", "addon", "package"] as const;

export function App() {
  return (
    <BrowserRouter>
      <RootLayout>
        <Routes>
          <Route path="/" element={<HomePage />} />
          <Route path="/project" element={<EditorFrame />}>
            {PROJECT_PAGES.map((name) => (
              <Route key={name} path={name} element={<ProjectPage name={name} />} />
            ))}
          </Route>
          <Route path="*" element={<NotFoundPage />} />
        </Routes>
      </RootLayout>
    </BrowserRouter>
  );
}
