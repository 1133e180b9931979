// Release notes as shown in the settings dialog: which entries, which badge, which text.
import type { Changelog } from "../../../services/changelogs";

/** Notes from before the app's first public release are not shown. */
export const FIRST_SHOWN_RELEASE = Date.parse("2023-05-20T00:00:30Z");

export function shownChangelogs(list: readonly Changelog[]): Changelog[] {
  return list.filter((entry) => {
    const published = Date.parse(entry.published_at);
    return !(published < FIRST_SHOWN_RELEASE);
  });
}

/** "v1.2.0-beta.3" names the build "v1.2.0-3". */
export function isRunningVersion(tagName: string, version: string): boolean {
  return !!version && tagName.replace(/-[A-Za-z]+\.(\d+)$/, "-$1") === `v${version}`;
}

const COMMIT_REFERENCE = /\(\[\w+\]\(https?:\/\/[^\s)]+\)\)/g;
const ISSUE_REFERENCE = /\[#\d+\]\(https?:\/\/[^\s)]+\)/g;
const CONTRIBUTORS = /## Contributors[\s\S]*?(?:\n[ \t]*\n|$)/g;

/** Drops commit and issue links and the contributors section, which mean nothing in the app. */
export function cleanChangelogBody(body: string): string {
  return body.replace(COMMIT_REFERENCE, "").replace(ISSUE_REFERENCE, "").replace(CONTRIBUTORS, "");
}

const EMOJI: Readonly<Record<string, string>> = {
  rocket: "🚀",
  bug: "🐛",
  sparkles: "✨",
  tada: "🎉",
  fire: "🔥",
  wrench: "🔧",
  hammer: "🔨",
  memo: "📝",
  lipstick: "💄",
  art: "🎨",
  zap: "⚡",
  warning: "⚠️",
  lock: "🔒",
  package: "📦",
  white_check_mark: "✅",
  heavy_check_mark: "✔️",
  x: "❌",
  boom: "💥",
  recycle: "♻️",
  globe_with_meridians: "🌐",
  construction: "🚧",
  arrow_up: "⬆️",
  arrow_down: "⬇️",
  heart: "❤️",
  star: "⭐",
};

/** Emoji short codes such as ":rocket:" become the emoji; unknown codes stay as written. */
export function replaceEmojiShortcodes(text: string): string {
  return text.replace(/:([a-z0-9_+-]+):/g, (match, name: string) => EMOJI[name] ?? match);
}
