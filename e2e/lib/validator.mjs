// An independent check of what the app writes: the validator command line of the creator tools
// (`mct validate`, offline), run on a pack folder, and the rule that compares its findings on a
// packaged result with those on the source it came from. Real packs carry findings of their own
// (texture lists, JSON style), so only what packaging adds is a fault of ours.
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const MCT = new URL("../node_modules/@minecraft/creator-tools/cli/index.mjs", import.meta.url).pathname;
/** The finding types that name a fault; the others are passes, counts and advice. */
const FAULTS = new Set(["error", "warning", "internalProcessingError", "testCompleteFail"]);
const UUID = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/gi;

/**
 * Validates the pack folder `folder` (a world template, a pack, or a folder of packs) and answers
 * its faults: { type, generatorId, message, path }, paths relative to `folder`. Throws when the
 * validator could not run or printed no report.
 */
export function validate(folder) {
  const out = mkdtempSync(join(tmpdir(), "stowmark-mct-"));
  const args = [MCT, "validate", "main", "-i", folder, "--single", "--offline", "--json", "-y", "-o", out];
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, { maxBuffer: 256 << 20, timeout: 180000 }, (error, stdout, stderr) => {
      rmSync(out, { recursive: true, force: true });
      // It exits non-zero when it finds errors; the report is what counts.
      const line = stdout.split("\n").find((l) => l.startsWith("{"));
      if (!line) {
        reject(new Error(`mct validate printed no report for ${folder}: ${error?.message ?? ""}\n${stderr}`));
        return;
      }
      const report = JSON.parse(line);
      const items = report.projects.flatMap((project) => project.items ?? []);
      resolve(
        items
          .filter((item) => FAULTS.has(item.type))
          .map(({ type, generatorId, message, path }) => ({ type, generatorId, message, path: path ?? "" })),
      );
    });
  });
}

/**
 * A finding as it compares between source and result: identifiers the app writes anew and the
 * folder a pack was imported under are not part of it.
 */
export function findingKey(finding, renames = {}) {
  let path = finding.path;
  for (const [from, to] of Object.entries(renames)) path = path.split(from).join(to);
  return `${finding.type}|${finding.generatorId}|${path}|${finding.message.replace(UUID, "<uuid>")}`;
}

/**
 * The faults of `result` that `source` did not have. `renames` maps a part of the source's paths
 * to where packaging put it (for example a pack folder renamed).
 */
export function newFindings(source, result, renames = {}) {
  const known = new Set(source.map((f) => findingKey(f, renames)));
  return result.filter((f) => !known.has(findingKey(f)));
}
