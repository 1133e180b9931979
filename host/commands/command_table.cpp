/*
 * Turns calls from the page and the command line into host work and gathers their handlers in one
 * table. A typical handler decodes its named arguments, passes its paths through acted_on, runs
 * the job and wraps the outcome. Bad arguments reject the call with an error, while a refused path
 * or a failed job answers plain false. Extraction and copy first offer the work to the staging
 * object and do it themselves only when that declines. Grants, staging and the table are reached
 * through accessor functions, so handlers share them between calls.
 */
#include "commands/command_table.h"

#include <optional>

#include "archive/archive.h"
#include "archive/copy.h"
#include "archive/extract.h"
#include "archive/pack.h"
#include "base/config.h"
#include "channel/args.h"
#include "commands/acted_on.h"
#include "commands/content_staging.h"
#include "commands/import_commands.h"
#include "commands/path_grants.h"
#include "commands/path_policy.h"
#include "commands/progress_events.h"
#include "commands/show_folder.h"
#include "commands/versions.h"
#include "identity/device_id.h"
#include "runtime/worker_count.h"
#include "session/session.h"

namespace stowmark::commands {
namespace fs = std::filesystem;
using channel::ArgDecoder;
using channel::CommandContext;
using channel::CommandEntry;
using channel::Grant;
using channel::IpcRequest;
using channel::IpcResponse;
using channel::RunOn;

namespace {

// The archive target's check in the shape of the others: the data folder plays no part.
std::optional<fs::path> save_dialog_target(const fs::path&, const fs::path& path) {
  // acted_on calls its check with a data folder and a path, so this wrapper takes both and drops
  // the first.
  return checked_archive_target(path);
}

IpcResponse show_folder_command(const IpcRequest& request) {
  ArgDecoder decoder(request);
  const std::string path = decoder.required_string("path");
  // The decoder keeps only its first failure and reads on, so decoded values mean nothing until
  // this test has passed.
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  // Besides the data folder's own folders: the folder holding an archive the user chose in
  // a save dialog in this run, so the package screen can show where the archive went.
  const ChosenFolder chosen = [](const fs::path& folder) {
    // Handed over as a predicate, so the grants are consulted when show_folder asks and not when
    // the call arrives.
    return path_grants().holds_save_target(folder);
  };
  return IpcResponse::json(show_folder(request.context.app_data_dir, path, chosen));
}

IpcResponse get_bedrock_windows_versions_command(const IpcRequest&) {
  auto result = get_bedrock_windows_versions(endpoints().versions_url);
  // A failed lookup rejects the call with its reason, unlike the path commands, which answer
  // false.
  if (!result.ok()) return IpcResponse::fail(result.error());
  return IpcResponse::json(std::move(result).value());
}

IpcResponse package_pack_command(const IpcRequest& request) {
  const CommandContext& context = request.context;
  ArgDecoder decoder(request);
  const std::string path = decoder.required_string("path");
  const std::string final_file_path = decoder.required_string("finalFilePath");
  const auto excluded_folders = decoder.optional_string_list("excludedFolders");
  const auto excluded_files = decoder.optional_string_list("excludedFiles");
  // Reading order picks the message: when both "path" and "finalFilePath" are missing, the
  // rejection names "path".
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto source = acted_on(context, path, checked_source);
  // The target is judged only once the source has passed, so a set `archive` implies a set
  // `source`. The single test below therefore covers both dereferences in the pack call.
  const auto archive =
      source ? acted_on(context, final_file_path, save_dialog_target) : std::nullopt;
  if (!archive) return IpcResponse::json(false);
  // The package screen's bar: the archive as the page named it, bytes of file content zipped.
  ProgressEvents events(context.emit_event, "package", final_file_path);
  archive::PackSettings settings;
  settings.progress = events.callback();
  const bool packed =
      archive::pack_folder(*source, *archive, excluded_folders.value_or(std::vector<std::string>{}),
                           excluded_files.value_or(std::vector<std::string>{}), settings);
  // Called for success and failure alike, and before the return, so the progress is closed before
  // the page gets its answer.
  events.finish(packed);
  return IpcResponse::json(packed);
}

IpcResponse get_session_uuid_command(const IpcRequest&) {
  return IpcResponse::json(get_session_uuid());
}

IpcResponse get_device_unique_id_command(const IpcRequest&) {
  return IpcResponse::json(get_device_unique_id());
}

// Shared by both extraction commands; `addon` adds the pack-folder rewriting.
IpcResponse decompress_command(bool addon, const IpcRequest& request) {
  const CommandContext& context = request.context;
  ArgDecoder decoder(request);
  const std::string file_path = decoder.required_string("filePath");
  const std::string target = decoder.required_string("fileTargetPath");
  archive::ExtractOptions options;
  // Required, unlike "keepUnchanged": a caller has to say whether the archive goes, and leaving
  // the key out rejects the call.
  options.delete_file = decoder.required_bool("deleteFile");
  options.path_to_replace = decoder.optional_string("pathToReplace");
  options.keep_unchanged = decoder.optional_bool("keepUnchanged").value_or(false);
  // The plain command never reads these two keys, so even a mistyped one passes there:
  // "bpFolderName": 5 rejects decompress_addon_zip_file but is ignored by decompress_zip_file.
  if (addon) {
    options.bp_folder_name = decoder.optional_string("bpFolderName");
    options.rp_folder_name = decoder.optional_string("rpFolderName");
  }
  options.addon = addon;
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto archive = acted_on(context, file_path, checked_source);
  const auto destination = archive ? acted_on(context, target, checked_destination) : std::nullopt;
  if (!destination) return IpcResponse::json(false);
  // Deleting the archive is allowed only inside the projects folder.
  if (!context.trusted && options.delete_file &&
      !checked_deletion(context.app_data_dir, *archive)) {
    // Only the deletion is dropped; the extraction goes on and its answer does not mention the
    // kept archive. This has to happen before the options reach staging or extract_archive, since
    // both receive them.
    options.delete_file = false;
  }
  // Created after the path checks, so a refused call starts no progress. It is labelled with the
  // target as the caller wrote it, not with the normalised path in `destination`.
  ProgressEvents events(context.emit_event, "extract", target);
  archive::ExtractSettings settings;
  settings.progress = events.callback();
  // May be null, which counts as not served. `served` has three outcomes: nullopt means extract
  // here, true means staging did the job, and false means staging took it and failed. The test
  // below is on the optional, so a false ends the call without a second attempt.
  ContentStaging* staging = content_staging();
  if (const auto served =
          staging ? staging->serve_extraction(*archive, *destination, options, settings.progress)
                  : std::nullopt) {
    events.finish(*served);
    return IpcResponse::json(*served);
  }
  // An import extracts the archive it listed for its analysis.
  settings.listing = archive::cached_listing(*archive);
  settings.threads = runtime::foreground_job_threads();
  const bool extracted = archive::extract_archive(*archive, *destination, options, settings);
  events.finish(extracted);
  return IpcResponse::json(extracted);
}

IpcResponse copy_folder_command(const IpcRequest& request) {
  const CommandContext& context = request.context;
  ArgDecoder decoder(request);
  const std::string source = decoder.required_string("sourcePath");
  const std::string target = decoder.required_string("targetPath");
  archive::CopyOptions options;
  options.path_to_replace = decoder.optional_string("pathToReplace");
  options.bp_folder_name = decoder.optional_string("bpFolderName");
  options.rp_folder_name = decoder.optional_string("rpFolderName");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto from = acted_on(context, source, checked_source);
  const auto to = from ? acted_on(context, target, checked_destination) : std::nullopt;
  if (!to) return IpcResponse::json(false);
  // From here on the steps match the extraction's: staging is asked first, and its answer, even
  // false, is final.
  ProgressEvents events(context.emit_event, "copy", target);
  archive::CopySettings settings;
  settings.progress = events.callback();
  ContentStaging* staging = content_staging();
  if (const auto served =
          staging ? staging->serve_copy(*from, *to, options, settings.progress) : std::nullopt) {
    events.finish(*served);
    return IpcResponse::json(*served);
  }
  settings.threads = runtime::foreground_job_threads();
  const bool copied = archive::copy_tree(*from, *to, options, settings);
  events.finish(copied);
  return IpcResponse::json(copied);
}

// The content of a source chosen for an import, copied while the user looks at the import
// dialog (content_staging.h); answers once done, with whether all of it was written.
IpcResponse stage_import_content_command(const IpcRequest& request) {
  ArgDecoder decoder(request);
  const std::string source = decoder.required_string("sourcePath");
  const bool folder = decoder.required_bool("isFolder");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto from = acted_on(request.context, source, checked_source);
  ContentStaging* staging = content_staging();
  // A refused source and an absent staging object give the same false, so the caller cannot tell
  // them apart.
  if (!from || !staging) return IpcResponse::json(false);
  return IpcResponse::json(staging->stage(*from, folder, runtime::foreground_job_threads()));
}

IpcResponse discard_staged_content_command(const IpcRequest&) {
  // With no staging object there is nothing to discard, and the answer is null either way.
  if (ContentStaging* staging = content_staging()) staging->discard();
  return IpcResponse::json(nullptr);
}

IpcResponse bring_to_front_command(const IpcRequest& request) {
  // Empty when there is no main window, and calling an empty std::function would throw.
  if (request.context.bring_to_front) request.context.bring_to_front();
  return IpcResponse::json(nullptr);
}

}  // namespace

// Every entry added here is granted to the main window, so a command the page must not call needs
// its own CommandEntry. Names must be unique, because the table silently replaces an earlier entry
// of the same name.
void register_commands(channel::CommandTable& table) {
  const auto add = [&table](const char* name, RunOn run_on, bool one_at_a_time,
                            std::function<IpcResponse(const IpcRequest&)> body) {
    // answer_at_once replies when the body returns, which one_at_a_time entries depend on: a later
    // reply would fall outside their lock.
    table.add(CommandEntry{name, channel::answer_at_once(std::move(body)), run_on, one_at_a_time,
                           Grant::MainWindow});
  };
  add("open_something", RunOn::Worker, false, show_folder_command);
  add("get_bedrock_windows_versions", RunOn::Worker, false, get_bedrock_windows_versions_command);
  add("package_pack", RunOn::Worker, false, package_pack_command);
  add("get_session_uuid", RunOn::Worker, false, get_session_uuid_command);
  add("get_device_unique_id", RunOn::Worker, false, get_device_unique_id_command);
  // The three entries marked true share one lock, so a copy waits for a running extraction of
  // either kind.
  add("decompress_zip_file", RunOn::Worker, true,
      [](const IpcRequest& request) { return decompress_command(false, request); });
  add("copy_folder_command", RunOn::Worker, true, copy_folder_command);
  add("decompress_addon_zip_file", RunOn::Worker, true,
      [](const IpcRequest& request) { return decompress_command(true, request); });
  // Staging and discarding are not marked, so they can run beside each other and beside an
  // extraction or copy that holds the lock.
  add("stage_import_content", RunOn::Worker, false, stage_import_content_command);
  add("discard_staged_content", RunOn::Worker, false, discard_staged_content_command);
  // Raising a window is GTK work and belongs on the main thread.
  add("bring_to_front", RunOn::MainThread, false, bring_to_front_command);
  // The import's reads and pack archives: heavy, but independent of every other job.
  add("list_archive_entries", RunOn::Worker, false, list_archive_entries_command);
  add("read_archive_entry", RunOn::Worker, false, read_archive_entry_command);
  add("read_archive_entries", RunOn::Worker, false, read_archive_entries_command);
  add("write_pack_archive", RunOn::Worker, false, write_pack_archive_command);
}

const channel::CommandTable& command_table() {
  // Built on the first call; the language makes concurrent first calls wait for it. Afterwards it
  // is only handed out as const, so threads can look up entries without a lock and the pointers
  // they get stay valid.
  static const channel::CommandTable table = [] {
    channel::CommandTable commands;
    register_commands(commands);
    return commands;
  }();
  return table;
}

}  // namespace stowmark::commands
