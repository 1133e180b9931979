// The content of an import's source, copied while the user looks at the import dialog.
//
// An import's longest step is the extraction of its archive (or the copy of its folder) into
// the project's "out" folder, and it cannot be asked for before the analysis has said where
// the content goes. So, as soon as a source is chosen, the page asks for it to be staged: the
// host extracts or copies it whole, with no name rewritten, into a folder of its own under
// "<data folder>/staging/". When the import's extraction or copy of that source comes, it is
// served from the staged tree by one rename, if that gives byte for byte what the request would
// write; otherwise the staged tree is removed and the request runs as it always did.
//
// A request is served only when all of these hold (anything else runs as usual):
// - it is the plain variant (no add-on folder sorting, no keep_unchanged, no deletion of the
//   archive afterwards), for the source staged last;
// - the source is unchanged since it was staged: the archive's device, inode, size and
//   modification time; for a folder, a new walk equal to the one the copy worked from;
// - the staging succeeded, and the request's name prefix (`pathToReplace`) leaves every name
//   names as the staged tree has them, whole or below the prefix's folder
//   (staged_folder_serving);
// - the destination does not exist or is an empty folder, on the same file system.
// While the staging still runs, the request waits for it and its progress reaches the request's.
//
// At most one source is staged: staging another, or discarding, stops the earlier job (no new
// file is started) and removes its tree. A staged tree left by an earlier run of the app is
// removed at start (sweep).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/progress.h"

namespace stowmark::commands {

// The folder of a tree written from entry `names` with no prefix cut ("" for the whole tree)
// that holds exactly what cutting `prefix` once from the front of each name would write, or
// nothing when no folder does. The whole tree when there is no prefix or no name starts with it;
// the prefix's folder when the prefix is a plain relative folder path ending in "/" and no name
// would be written outside it, or be written one way and refused the other (names are refused
// as extraction and the copy refuse them). `names` leaves out what both leave out by name
// (litter). Pure; shared with the tests.
std::optional<std::string> staged_folder_serving(const std::vector<std::string_view>& names,
                                                 const std::optional<std::string>& prefix);

class ContentStaging {
 public:
  // `root` is the folder that holds the staged trees.
  explicit ContentStaging(std::filesystem::path root);
  ~ContentStaging();
  ContentStaging(const ContentStaging&) = delete;
  ContentStaging& operator=(const ContentStaging&) = delete;

  // Stages `source` (an archive, or a folder when `folder`) with `threads` writers; returns
  // once done, with whether the whole content was written. Stops and replaces any earlier job.
  bool stage(const std::filesystem::path& source, bool folder, size_t threads);

  // Stops the staged job, if any, and removes its tree (once it has stopped).
  void discard();

  // The answer of an extraction of `archive` into `destination` with `options`, when the staged
  // tree serves it; nothing when the request must run as usual. A request for the source
  // staged last takes the staged tree either way (what is not used is removed).
  std::optional<bool> serve_extraction(const std::filesystem::path& archive,
                                       const std::filesystem::path& destination,
                                       const archive::ExtractOptions& options,
                                       const archive::Progress& progress);

  // The same for a copy of the folder `source`.
  std::optional<bool> serve_copy(const std::filesystem::path& source,
                                 const std::filesystem::path& destination,
                                 const archive::CopyOptions& options,
                                 const archive::Progress& progress);

  // Removes every staged tree but the one of the running job (left by an earlier run).
  void sweep();

  struct Job;

 private:
  std::shared_ptr<Job> take(const std::filesystem::path& source, bool folder);
  std::optional<bool> serve(const std::shared_ptr<Job>& job,
                            const std::filesystem::path& destination,
                            const std::optional<std::string>& prefix,
                            const archive::Progress& progress);

  std::filesystem::path root_;
  std::mutex mutex_;
  std::shared_ptr<Job> current_;
  uint64_t counter_ = 0;
};

// The app's, under "<data folder>/staging/"; null before the data folder is set.
ContentStaging* content_staging();

}  // namespace stowmark::commands
