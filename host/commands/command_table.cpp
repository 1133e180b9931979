#include "commands/command_table.h"

#include <iostream>
#include <mutex>

#include "commands/archive/archive.h"
#include "commands/args.h"
#include "commands/open_something.h"
#include "commands/path_policy.h"
#include "commands/versions.h"
#include "config.h"
#include "identity/device_id.h"
#include "session/session.h"

namespace stowmark::commands {
namespace fs = std::filesystem;
using shell::IpcResponse;

namespace {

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
  if (!context.trusted && (!page_may_read_source(context.app_data_dir, path) ||
                           !page_may_write_archive(final_file_path))) {
    return IpcResponse::json(false);
  }
  return IpcResponse::json(zip_folders(path, final_file_path, excluded_folders.value_or(std::vector<std::string>{}),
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
  if (!context.trusted) {
    if (!page_may_read_source(context.app_data_dir, file_path) ||
        !page_may_write_into(context.app_data_dir, target)) {
      return IpcResponse::json(false);
    }
    // Deleting the archive is allowed only inside the projects folder.
    if (options.delete_file && !page_may_delete(context.app_data_dir, file_path)) {
      options.delete_file = false;
    }
  }
  return IpcResponse::json(decompress_zip(file_path, target, options));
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
  if (!context.trusted && (!page_may_read_source(context.app_data_dir, source) ||
                           !page_may_write_into(context.app_data_dir, target))) {
    return IpcResponse::json(false);
  }
  return IpcResponse::json(copy_folder(source, target, options));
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
