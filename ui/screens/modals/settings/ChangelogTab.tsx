// Release notes, newest first as the server lists them. The notes come from the network, so
// raw HTML in them is never rendered, and links and images show as their text.
import { Children, isValidElement, type ReactNode } from "react";
import Markdown, { type Components } from "react-markdown";
import { shellConfig } from "../../../shell/core";
import { useAppStore } from "../../../store";
import { cn } from "../../components/cn";
import { cleanChangelogBody, isRunningVersion, replaceEmojiShortcodes, shownChangelogs } from "./changelogText";

const isBlank = (children: ReactNode) =>
  Children.toArray(children).every((child) => typeof child === "string" && child.trim() === "" && !isValidElement(child));

const COMPONENTS: Components = {
  a: ({ children }) => <>{children}</>,
  img: ({ alt }) => <>{alt ?? ""}</>,
  p: ({ children }) => (isBlank(children) ? null : <p className="my-1.5">{children}</p>),
  h1: ({ children }) => <h4 className="mt-3 text-lg">{children}</h4>,
  h2: ({ children }) => <h4 className="mt-3 text-lg">{children}</h4>,
  h3: ({ children }) => <h5 className="mt-2 font-bold uppercase">{children}</h5>,
  ul: ({ children }) => <ul className="my-1 list-disc pl-6">{children}</ul>,
  ol: ({ children }) => <ol className="my-1 list-decimal pl-6">{children}</ol>,
  code: ({ children }) => <code className="rounded bg-nearly-black/60 px-1 text-[0.9em]">{children}</code>,
};

export function ChangelogTab() {
  const t = useAppStore((s) => s.t);
  const changelogs = useAppStore((s) => s.changelogs);
  const version = shellConfig()?.version ?? "";
  const entries = shownChangelogs(changelogs);

  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-2xl">{t("settings.changelog")}</h2>
      {entries.map((entry) => (
        <article key={`${entry.tag_name}-${entry.published_at}`} data-testid="changelog-entry" className="rounded-md border-4 border-nearly-black bg-artic-skye/60 p-4">
          <header className="mb-2 flex items-center gap-3">
            <h3 className="text-lg normal-case">{entry.name}</h3>
            <span
              className={cn(
                "rounded-full border-2 border-nearly-black px-2 text-xs font-bold",
                isRunningVersion(entry.tag_name, version) ? "bg-raspberry text-white" : "bg-night-skye text-white/80",
              )}
            >
              {entry.tag_name}
            </span>
          </header>
          <div className="text-[15px] leading-snug text-white/90">
            <Markdown components={COMPONENTS} skipHtml>
              {replaceEmojiShortcodes(cleanChangelogBody(entry.body ?? ""))}
            </Markdown>
          </div>
        </article>
      ))}
    </div>
  );
}
