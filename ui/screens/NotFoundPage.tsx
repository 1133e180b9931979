// A route the app does not have.
import { Link } from "react-router-dom";
import { useAppStore } from "../store";

export function NotFoundPage() {
  const t = useAppStore((s) => s.t);
  return (
    <div data-testid="not-found" className="flex h-full flex-col items-center justify-center gap-4 bg-berry-blue">
      <h1 className="text-4xl">{t("notFound.title")}</h1>
      <Link to="/" replace className="text-lg underline underline-offset-4">
        {t("notFound.backHome")}
      </Link>
    </div>
  );
}
