// How many threads one parallel job uses, and how large the shared command pool is. Kept in one
// place so packing, extraction, copying and the page's commands size their threads alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stowmark::runtime {

// One per processor, at least one.
size_t processor_count();

// The shared pool that runs the page's commands: one thread per processor but at least 8, so
// the long archive jobs an import runs at once do not hold up quick file operations.
size_t command_pool_size();

// The threads of an archive job that runs while the page works beside it (an import's
// extraction or copy, while the page reads the packs' texts and saves the project): all
// processors but two on a machine of more than four, one left for the page's thread and one for
// the host's main thread and the page's other calls, which the job would otherwise hold up; all
// of them on a smaller machine. The command line's jobs run alone and take every processor.
size_t foreground_job_threads();

// `requested` when it is not 0, else one per processor (at least one); never more than `jobs`.
size_t worker_count(size_t requested, size_t jobs);

// The same for writing `files` files of `bytes` bytes in all, where a small job (under 8 files
// and under 4 MiB) runs on one thread: starting threads would cost more than they save.
size_t file_worker_count(size_t requested, size_t files, uint64_t bytes);

}  // namespace stowmark::runtime
