// Progress reports of the archive routines, in bytes of file content handled so far.
#pragma once

#include <cstdint>
#include <functional>

namespace stowmark::archive {

// Calls never overlap (they may come from the routine's worker threads); `done` never
// goes down.
using Progress = std::function<void(uint64_t done, uint64_t total)>;

}  // namespace stowmark::archive
