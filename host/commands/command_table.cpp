#include "commands/command_table.h"

#include <iostream>
#include <mutex>
#include <optional>

#include "commands/archive/archive.h"
#include "commands/archive/report.h"
#include "commands/args.h"
#include "commands/open_something.h"
#include "commands/path_policy.h"
#include "commands/versions.h"
#include "config.h"
#include "identity/device_id.h"
#include "session/session.h"
#include "shell/path_grants.h"

namespace stowmark::commands {
namespace fs = std::filesystem;
using shell::IpcResponse;

namespace {

// The path a command acts on. The page's paths go through their check in path_policy.h, and
// the command then uses the normalised path that was judged; the command line's are the
// user's own and used as given. A NUL byte is refused either way: the system calls would stop
// at it and act on a shorter path than the one named.
template <typename Check>
std::optional<fs::path> acted_on(const CommandContext& context, const std::string& path,
                                 Check check) {
  if (!context.trusted) return check(context.app_data_dir, path);
  if (shell::holds_nul(path)) {
    archive::print_err("Refused: a path holds a NUL byte");
    return std::nullopt;
  }
  return fs::path(path);
}

// The archive target's check in the shape of the others: the data folder plays no part.
std::optional<fs::path> save_dialog_target(const fs::path&, const fs::path& path) {
  return checked_archive_target(path);
}

IpcResponse open_something_command(const nlohmann::json& args, const CommandContext& context) {
  ArgDecoder decoder("open_something", args);
  const std::string path = decoder.required_string("path");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  return IpcResponse::json(open_something(context.app_data_dir, path));
}

IpcResponse get_bedrock_windows_versions_command(const nlohmann::json&, const CommandContext&) {
  auto result = get_bedrock_windows_versions(endpoints().versions_url);
  if (!result.ok) return IpcResponse::fail(result.error);
  return IpcResponse::json(std::move(result.value));
}

IpcResponse package_pack_command(const nlohmann::json& args, const CommandContext& context) {
  ArgDecoder decoder("package_pack", args);
  const std::string path = decoder.required_string("path");
  const std::string final_file_path = decoder.required_string("finalFilePath");
  const auto excluded_folders = decoder.optional_string_list("excludedFolders");
  const auto excluded_files = decoder.optional_string_list("excludedFiles");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto source = acted_on(context, path, checked_source);
  const auto archive =
      source ? acted_on(context, final_file_path, save_dialog_target) : std::nullopt;
  if (!archive) return IpcResponse::json(false);
  return IpcResponse::json(zip_folders(*source, *archive,
                                       excluded_folders.value_or(std::vector<std::string>{}),
                                       excluded_files.value_or(std::vector<std::string>{})));
}

IpcResponse get_session_uuid_command(const nlohmann::json&, const CommandContext&) {
  return IpcResponse::json(get_session_uuid());
}

IpcResponse get_device_unique_id_command(const nlohmann::json&, const CommandContext&) {
  return IpcResponse::json(get_device_unique_id());
}

// Shared by both extraction commands; `addon` adds the pack-folder rewriting.
IpcResponse decompress_command(const char* name, bool addon, const nlohmann::json& args,
                               const CommandContext& context) {
  ArgDecoder decoder(name, args);
  const std::string file_path = decoder.required_string("filePath");
  const std::string target = decoder.required_string("fileTargetPath");
  ExtractOptions options;
  options.delete_file = decoder.required_bool("deleteFile");
  options.path_to_replace = decoder.optional_string("pathToReplace");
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
    options.delete_file = false;
  }
  return IpcResponse::json(decompress_zip(*archive, *destination, options));
}

IpcResponse copy_folder_command(const nlohmann::json& args, const CommandContext& context) {
  ArgDecoder decoder("copy_folder_command", args);
  const std::string source = decoder.required_string("sourcePath");
  const std::string target = decoder.required_string("targetPath");
  CopyOptions options;
  options.path_to_replace = decoder.optional_string("pathToReplace");
  options.bp_folder_name = decoder.optional_string("bpFolderName");
  options.rp_folder_name = decoder.optional_string("rpFolderName");
  if (decoder.failed()) return IpcResponse::fail(decoder.error());
  const auto from = acted_on(context, source, checked_source);
  const auto to = from ? acted_on(context, target, checked_destination) : std::nullopt;
  if (!to) return IpcResponse::json(false);
  return IpcResponse::json(copy_folder(*from, *to, options));
}

IpcResponse bring_to_front_command(const nlohmann::json&, const CommandContext& context) {
  if (context.bring_to_front) context.bring_to_front();
  return IpcResponse::json(nullptr);
}

}  // namespace

const std::vector<CommandSpec>& command_table() {
  static const std::vector<CommandSpec> table = {
      {"open_something", CommandThread::Async, open_something_command},
      {"get_bedrock_windows_versions", CommandThread::Async, get_bedrock_windows_versions_command},
      {"package_pack", CommandThread::Async, package_pack_command},
      {"get_session_uuid", CommandThread::Async, get_session_uuid_command},
      {"get_device_unique_id", CommandThread::Async, get_device_unique_id_command},
      {"decompress_zip_file", CommandThread::Sync,
       [](const nlohmann::json& a, const CommandContext& c) {
         return decompress_command("decompress_zip_file", false, a, c);
       }},
      {"copy_folder_command", CommandThread::Sync, copy_folder_command},
      {"decompress_addon_zip_file", CommandThread::Sync,
       [](const nlohmann::json& a, const CommandContext& c) {
         return decompress_command("decompress_addon_zip_file", true, a, c);
       }},
      {"bring_to_front", CommandThread::MainThread, bring_to_front_command},
  };
  return table;
}

const CommandSpec* find_command(const std::string& name) {
  for (const auto& spec : command_table()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

IpcResponse run_command(const std::string& name, const nlohmann::json& args,
                        const CommandContext& context) {
  const CommandSpec* spec = find_command(name);
  if (!spec) return IpcResponse::fail("command " + name + " not found");
  // Sync commands keep their one-at-a-time meaning even off the main thread.
  static std::mutex sync_mutex;
  if (spec->thread == CommandThread::Sync) {
    std::lock_guard lock(sync_mutex);
    return spec->run(args, context);
  }
  return spec->run(args, context);
}

}  // namespace stowmark::commands
