// The `pack`, `extract` and `copy` subcommands. Command-line use is trusted: no path policy.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/copy.h"
#include "archive/extract.h"
#include "archive/pack.h"

namespace stowmark::archive {

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  stowmark pack <folder> <archive> [--exclude-folder NAME]... [--exclude-file NAME]...\n"
    "  stowmark extract <archive> <folder> [--strip PREFIX] [--bp NAME] [--rp NAME] [--delete]\n"
    "  stowmark copy <source> <target> [--strip PREFIX] [--bp NAME] [--rp NAME]\n";

// What parse() collects for the three subcommands. The optionals keep an option that was not given
// apart from one given with an empty value.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::string> exclude_folders;
  std::vector<std::string> exclude_files;
  std::optional<std::string> strip, bp, rp;
  bool remove = false;
};

// Returns the usage-error status, so that a caller can print and leave in one statement.
int usage(const std::string& problem) {
  std::fprintf(stderr, "stowmark: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Parses the options that `allowed` names; "--name VALUE" and "--name=VALUE" both work, and
// "--" ends the options.
std::optional<std::string> parse(const std::vector<std::string>& args,
                                 const std::vector<std::string>& allowed, Arguments& out) {
  auto is_allowed = [&](const std::string& name) {
    for (const auto& a : allowed) {
      if (a == name) return true;
    }
    return false;
  };
  bool options_done = false;
  // Starts at 1 because args[0] is the subcommand.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The first "--" is dropped; a later one counts as a path.
    if (!options_done && arg == "--") {
      options_done = true;
      continue;
    }
    // An argument with a single dash, such as "-x", is taken as a path.
    if (options_done || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      out.positional.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    // Splits at the first "=", so "--strip=a=b" has the value "a=b", and "--strip=" has an empty
    // value, which still counts as given.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Tested before the value is looked at, so an option of another subcommand, such as "--delete"
    // after `pack`, is refused as unknown.
    if (!is_allowed(name)) return "unknown option " + name;
    if (name == "--delete") {
      if (value) return "--delete takes no value";
      out.remove = true;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // Takes the next argument whatever it looks like, even one that starts with "--". Moving i
      // past it keeps it from being read again as a path.
      value = args[++i];
    }
    if (name == "--exclude-folder") out.exclude_folders.push_back(*value);
    if (name == "--exclude-file") out.exclude_files.push_back(*value);
    // The three single options keep the last value given, while the exclude options above add up.
    if (name == "--strip") out.strip = *value;
    if (name == "--bp") out.bp = *value;
    if (name == "--rp") out.rp = *value;
  }
  // Checked after the loop, so options may stand before, between or after the paths.
  if (out.positional.size() != 2) return "expected two paths";
  return std::nullopt;
}

// One progress line per percent of the bytes, redrawn in place on a terminal.
class ProgressLine {
 public:
  // Descriptor 2 is standard error, where the line is drawn; when it is redirected, nothing is
  // drawn.
  explicit ProgressLine(std::string verb) : verb_(std::move(verb)), enabled_(isatty(2) != 0) {}
  ~ProgressLine() {
    // Ends the redrawn line so that later output starts on a fresh one; nothing is printed if no
    // progress was shown.
    if (shown_) std::fputc('\n', stderr);
  }

  // The callback holds `this`, so the object must stay in place for as long as the callback can be
  // called. An empty callback turns reporting off.
  archive::Progress callback() {
    if (!enabled_) return nullptr;
    return [this](uint64_t done, uint64_t total) {
      // An empty total counts as complete, which also avoids dividing by zero. Division rounds
      // down: 199 of 20000 bytes is 0%.
      const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
      // Skips calls that would redraw the same percent. `last_` starts at -1 so that 0% is drawn
      // too.
      if (percent == last_) return;
      last_ = percent;
      shown_ = true;
      std::fprintf(stderr, "\r%s: %3d%% (%.1f of %.1f MB)", verb_.c_str(), percent,
                   static_cast<double>(done) / 1e6, static_cast<double>(total) / 1e6);
      std::fflush(stderr);
    };
  }

 private:
  std::string verb_;
  bool enabled_;
  bool shown_ = false;
  int last_ = -1;
};

}  // namespace

int run_archive_cli(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  const std::string& command = args[0];
  Arguments parsed;
  if (command == "pack") {
    if (auto problem = parse(args, {"--exclude-folder", "--exclude-file"}, parsed)) {
      return usage(*problem);
    }
    // Declared before the settings, so that it is destroyed after them and outlives the callback
    // they hold.
    ProgressLine progress("pack");
    archive::PackSettings settings;
    settings.progress = progress.callback();
    return archive::pack_folder(parsed.positional[0], parsed.positional[1], parsed.exclude_folders,
                                parsed.exclude_files, settings)
               ? 0
               : 1;
  }
  if (command == "extract") {
    if (auto problem = parse(args, {"--strip", "--bp", "--rp", "--delete"}, parsed)) {
      return usage(*problem);
    }
    ExtractOptions options;
    options.path_to_replace = parsed.strip;
    options.bp_folder_name = parsed.bp;
    options.rp_folder_name = parsed.rp;
    options.delete_file = parsed.remove;
    // Naming either pack folder selects the add-on variant, as plain extraction ignores both
    // names.
    options.addon = parsed.bp.has_value() || parsed.rp.has_value();
    ProgressLine progress("extract");
    archive::ExtractSettings settings;
    settings.progress = progress.callback();
    return archive::extract_archive(parsed.positional[0], parsed.positional[1], options, settings)
               ? 0
               : 1;
  }
  if (command == "copy") {
    if (auto problem = parse(args, {"--strip", "--bp", "--rp"}, parsed)) return usage(*problem);
    CopyOptions options{parsed.strip, parsed.bp, parsed.rp};
    ProgressLine progress("copy");
    archive::CopySettings settings;
    settings.progress = progress.callback();
    return archive::copy_tree(parsed.positional[0], parsed.positional[1], options, settings) ? 0
                                                                                             : 1;
  }
  return -1;
}

}  // namespace stowmark::archive
