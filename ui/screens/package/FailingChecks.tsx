// Every check the project fails now, each with its message and a link to the step where it is
// fixed; or a line saying that all pass. A run still stops at the first failure with its toast.
import { useMemo } from "react";
import { Link } from "react-router-dom";
import type { CheckResult } from "../../model/results";
import { useAppStore } from "../../store";
import { failingChecks } from "../../store/packagingChecks";
import { CheckIcon, ChevronsRightIcon } from "../components/icons";

/** A result's message translated, with its translated pack type in place of {{type}}. */
export function checkText(result: CheckResult, t: (key: string, values?: { type: string }) => string): string {
  return t(result.message ?? "", { type: result.type ? t(result.type) : "" });
}

export function FailingChecks() {
  const t = useAppStore((s) => s.t);
  const project = useAppStore((s) => s.project);
  const failures = useMemo(() => failingChecks(project), [project]);

  if (failures.length === 0) {
    return (
      <p data-testid="package-checks-pass" className="flex items-center gap-2 text-lg font-bold text-white">
        <CheckIcon size={22} className="text-success" />
        {t("pack.checks.allPass")}
      </p>
    );
  }
  return (
    <section
      data-testid="package-checks"
      className="w-full max-w-2xl rounded-lg border-4 border-nearly-black bg-night-skye/90 p-5 text-white shadow-block"
    >
      <h2 className="text-xl font-extrabold uppercase tracking-wide">{t("pack.checks.title")}</h2>
      <p className="mb-4 text-sm text-white/80">{t("pack.checks.description")}</p>
      <ul className="flex flex-col gap-2">
        {failures.map(({ result, step }, index) => (
          <li
            key={index}
            data-testid="package-check"
            className="flex items-center justify-between gap-4 rounded-md border-2 border-nearly-black bg-nearly-black/40 px-3 py-2"
          >
            <span className="flex min-w-0 items-center gap-2">
              <span aria-hidden="true" className="h-2.5 w-2.5 shrink-0 rounded-full bg-shape-yellow" />
              <span data-testid="package-check-message">{checkText(result, t)}</span>
            </span>
            {step && (
              <Link
                to={step.route}
                data-testid="package-check-link"
                className="flex shrink-0 items-center gap-1 rounded-md px-2 py-1 text-sm font-bold uppercase tracking-wide text-shape-yellow hover:bg-white/10"
              >
                {t("pack.checks.goToStep", { step: t(step.title) })}
                <ChevronsRightIcon size={16} />
              </Link>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
