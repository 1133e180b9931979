// Fuzz target over which staged tree serves an import's extraction or copy: whenever
// staged_folder_serving names a folder, every entry name must be planned alike both ways
// (written or left out), and each one written with no prefix cut must land at that folder's
// place of the name the request writes, so that one rename gives exactly the request's files.
//
// Input layout: split at NUL bytes; the first part is the prefix (none when empty), the others
// are entry names.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/extract.h"
#include "archive/names.h"
#include "commands/content_staging.h"

namespace {

namespace engine = stowmark::archive;

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  const std::optional<std::string> prefix =
      parts[0].empty() ? std::nullopt : std::optional<std::string>(parts[0]);
  engine::ExtractOptions staged;
  engine::ExtractOptions request;
  request.path_to_replace = prefix;

  // Litter is left out by the original name, the same both ways, as the callers leave it out.
  std::vector<std::string_view> names;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!engine::is_archive_litter(parts[i])) names.push_back(parts[i]);
  }
  const auto folder = stowmark::commands::staged_folder_serving(names, prefix);
  if (!folder) return 0;
  for (const std::string_view name : names) {
    const engine::EntryPlan in_tree = engine::plan_entry(std::string(name), staged);
    const engine::EntryPlan asked = engine::plan_entry(std::string(name), request);
    require(in_tree.fate == asked.fate);
    if (in_tree.fate != engine::EntryPlan::Fate::kExtract) continue;
    const std::string expected = folder->empty() ? asked.relative : *folder + "/" + asked.relative;
    require(in_tree.relative == expected);
  }
  return 0;
}
