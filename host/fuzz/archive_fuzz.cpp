// Fuzz target over what the archive engine takes from outside: ZIP archives (read through
// the same reader and entry planning as extraction) and entry names with the renaming options.
//
// Input layout: the first byte picks the mode. Even: the rest is an archive. Odd: the rest is
// split at NUL bytes into an entry name, a prefix, a behavior pack and a resource pack folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/extract.h"
#include "archive/names.h"
#include "archive/zip_reader.h"

namespace {

namespace archive = stowmark::archive;
namespace fs = std::filesystem;

void require(bool condition) {
  if (!condition) std::abort();
}

// Whatever planning accepts stays below the target folder once joined.
void check_plan(const std::string& name, const archive::ExtractOptions& options) {
  const archive::EntryPlan plan = archive::plan_entry(name, options);
  if (plan.fate != archive::EntryPlan::Fate::kExtract) return;
  require(archive::is_safe_relative_name(plan.relative));
  const fs::path base = "/target";
  const fs::path joined = (base / plan.relative).lexically_normal();
  auto b = base.begin();
  auto j = joined.begin();
  for (; b != base.end(); ++b, ++j) require(j != joined.end() && *j == *b);
}

void fuzz_names(const std::string& input) {
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (char c : input) {
    if (c == '\0' && part + 1 < parts.size()) {
      ++part;
    } else {
      parts[part].push_back(c);
    }
  }
  const std::string& name = parts[0];
  archive::ExtractOptions options;
  if (!parts[1].empty()) options.path_to_replace = parts[1];
  if (!parts[2].empty()) options.bp_folder_name = parts[2];
  if (!parts[3].empty()) options.rp_folder_name = parts[3];
  options.addon = true;

  const std::string stripped = archive::strip_prefix_once(name, options.path_to_replace);
  require(name.ends_with(stripped));
  const std::string moved =
      archive::apply_addon_rule(stripped, options.bp_folder_name, options.rp_folder_name);
  if (moved != stripped) {
    // Exactly one pack folder was inserted in front of a whole component.
    bool found = false;
    for (const std::string folder : {"behavior_packs/", "resource_packs/"}) {
      for (size_t at = moved.find(folder); at != std::string::npos && !found;
           at = moved.find(folder, at + 1)) {
        if ((at == 0 || moved[at - 1] == '/') &&
            moved.substr(0, at) + moved.substr(at + folder.size()) == stripped) {
          found = true;
        }
      }
    }
    require(found);
  }
  check_plan(name, options);
  options.addon = false;
  check_plan(name, options);
  archive::is_archive_litter(name);
  archive::is_copy_excluded(name, true);
  archive::is_valid_utf8(name);
}

void fuzz_archive(const uint8_t* data, size_t size) {
  std::string error;
  auto reader = archive::ZipReader::open_memory(data, size, error);
  if (!reader) return;
  archive::ExtractOptions options;
  options.path_to_replace = "Addon/";
  options.bp_folder_name = "BP";
  options.rp_folder_name = "RP";
  options.addon = true;
  archive::ZipEntryInfo info;
  for (int entries = 0; entries < 256; ++entries) {
    const auto step = reader->next(info);
    if (step == archive::ZipReader::Next::kEnd || step == archive::ZipReader::Next::kFatal) break;
    if (step == archive::ZipReader::Next::kUnreadable) continue;
    check_plan(info.name, options);
    size_t total = 0;
    reader->read_data(
        [&](const void*, size_t n) {
          total += n;
          return total < (size_t{64} << 20);  // a bomb stops here
        },
        error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    fuzz_archive(data + 1, size - 1);
  } else {
    fuzz_names(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  }
  return 0;
}
