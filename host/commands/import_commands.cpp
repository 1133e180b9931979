/*
 * Turns four page calls about archives into answers and decides where a pack archive may be
 * written. The handlers share one order: decode the arguments, stop on a decoding error, pass the
 * paths through `acted_on` with a check, then give the archive routines the path that came back,
 * not the page's string. A failing step returns at once, so no archive is opened before its path
 * has been accepted. These functions keep no state of their own between calls.
 */
#include "commands/import_commands.h"

#include <sys/stat.h>

#include <iterator>
#include <string>
#include <vector>

#include "archive/entries.h"
#include "archive/pack_archive.h"
#include "archive/report.h"
#include "channel/args.h"
#include "channel/batch_answer.h"
#include "commands/acted_on.h"
#include "commands/path_policy.h"
#include "commands/progress_events.h"
#include "io/paths.h"

namespace stowmark::commands {

namespace fs = std::filesystem;
using channel::ArgDecoder;
using channel::IpcRequest;
using channel::IpcResponse;

namespace {

IpcResponse refused_source(const std::string& path) {
  return IpcResponse::fail("Refused to read " + path +
                           ": it lies outside the projects folder and was not chosen in a dialog");
}

}  // namespace

// Narrows `checked_destination`, which already demands an absolute path strictly inside Projects,
// by a depth rule and a folder test. A target that does not exist yet passes, because `stat` then
// fails.
std::optional<fs::path> checked_pack_archive_target(const fs::path& app_data_dir,
                                                    const fs::path& target) {
  const auto normal = checked_destination(app_data_dir, target);
  if (!normal) return std::nullopt;
  // Both sides must be normalised. With a data folder reached through a link, /real/Projects/a.zip
  // taken relative to /link/Projects would be ../../real/Projects/a.zip: five components, which
  // the depth test below would accept.
  const fs::path relative =
      normal->lexically_relative(io::normalize_path(app_data_dir / "Projects"));
  // Counts the components below Projects: p1/a.zip gives 2 and passes, a.zip directly in Projects
  // gives 1 and is refused.
  if (std::distance(relative.begin(), relative.end()) < 2) {
    archive::print_err("Refused: pack archive " + target.string() +
                       " does not lie inside a project's folder");
    return std::nullopt;
  }
  struct stat st {};
  if (::stat(normal->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    archive::print_err("Refused: pack archive " + target.string() + " is a folder");
    return std::nullopt;
  }
  return normal;
}

IpcResponse list_archive_entries_command(const IpcRequest& request) {
  ArgDecoder decoder(request);
  const std::string file_path = decoder.required_string("filePath");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto archive = acted_on(request.context, file_path, checked_source);
  if (!archive) return refused_source(file_path);
  auto listing = archive::list_archive_cached(*archive);
  if (!listing.ok()) return IpcResponse::fail(listing.error());
  nlohmann::json names = nlohmann::json::array();
  for (const auto& entry : listing.value()->entries) names.push_back(entry.name);
  return IpcResponse::json(std::move(names));
}

IpcResponse read_archive_entry_command(const IpcRequest& request) {
  ArgDecoder decoder(request);
  const std::string file_path = decoder.required_string("filePath");
  const std::string name = decoder.required_string("name");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto archive = acted_on(request.context, file_path, checked_source);
  if (!archive) return refused_source(file_path);
  auto bytes = archive::read_archive_entry(*archive, name);
  if (!bytes.ok()) return IpcResponse::fail(bytes.error());
  return IpcResponse::raw(std::move(bytes).value());
}

IpcResponse read_archive_entries_command(const IpcRequest& request) {
  ArgDecoder decoder(request);
  const std::string file_path = decoder.required_string("filePath");
  const auto names = decoder.optional_string_list("names");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  // The decoder lets the list be absent, so its absence is turned into an error here. An empty
  // list goes through and yields an answer without entries.
  if (!names) return IpcResponse::fail(channel::invalid_args(request, "names", "expected a list"));
  const auto archive = acted_on(request.context, file_path, checked_source);
  if (!archive) return refused_source(file_path);
  channel::BatchAnswer answer(archive::kEntryReadLimit);
  archive::ArchiveEntryReader reader(*archive);
  for (const auto& name : *names) {
    auto bytes = reader.read(name);
    // The size is known only once the entry is read, so the bytes of a deferred entry are dropped
    // here. The loop goes on after a deferral, so later names still get their own record, in the
    // order asked.
    if (bytes.ok() && !answer.fits(bytes.value().size())) {
      answer.add_deferred();
    } else if (bytes.ok()) {
      answer.add_bytes(bytes.value().data(), bytes.value().size());
    } else if (bytes.error().find("not found") != std::string::npos) {
      // A missing entry is told from an unreadable one by the error text alone; rewording "not
      // found" in the reader would turn missing entries into failed ones.
      answer.add_missing(bytes.error());
    } else {
      answer.add_failed(bytes.error());
    }
  }
  return IpcResponse::raw(answer.take());
}

IpcResponse write_pack_archive_command(const IpcRequest& request) {
  const channel::CommandContext& context = request.context;
  ArgDecoder decoder(request);
  const std::string file_path = decoder.required_string("filePath");
  const std::string pack_path = decoder.required_string("packPath");
  const auto excluded = decoder.optional_string_list("excluded");
  const std::string target_path = decoder.required_string("targetPath");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto archive = acted_on(context, file_path, checked_source);
  if (!archive) return refused_source(file_path);
  const auto target = acted_on(context, target_path, checked_pack_archive_target);
  if (!target) {
    return IpcResponse::fail("Refused to write " + target_path +
                             ": a pack archive must lie inside a project's folder");
  }
  // Declared before `settings` because the callback stored there points back to `events`, and
  // locals are destroyed in reverse order.
  ProgressEvents events(context.emit_event, "pack-archive", target_path);
  archive::PackArchiveSettings settings;
  settings.progress = events.callback();
  const Status written = archive::write_pack_archive(
      *archive, pack_path, excluded.value_or(std::vector<std::string>{}), *target, settings);
  // Runs before the error return so that it sees both outcomes; given false it sends nothing.
  events.finish(written.ok());
  if (!written.ok()) return IpcResponse::fail(written.error());
  return IpcResponse::json(true);
}

}  // namespace stowmark::commands
