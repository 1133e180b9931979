// Writes a whole buffer to a file descriptor, retrying short writes and interrupted calls.
#pragma once

#include <cstddef>

namespace stowmark::io {

// False on the first write error (errno says which).
bool write_all(int fd, const void* data, size_t size);

}  // namespace stowmark::io
