// How many threads one parallel job uses. Kept in one place so packing, extraction and copying
// size their workers alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stowmark::runtime {

// `requested` when it is not 0, else one per processor (at least one); never more than `jobs`.
size_t worker_count(size_t requested, size_t jobs);

// The same for writing `files` files of `bytes` bytes in all, where a small job (under 8 files
// and under 4 MiB) runs on one thread: starting threads would cost more than they save.
size_t file_worker_count(size_t requested, size_t files, uint64_t bytes);

}  // namespace stowmark::runtime
