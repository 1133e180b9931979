// Writes a whole buffer to a file descriptor, retrying short writes and interrupted calls.
#pragma once

#include <cstddef>
#include <string_view>

namespace stowmark::io {

// False on the first write error (errno says which).
bool write_all(int fd, const void* data, size_t size);
inline bool write_all(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}

}  // namespace stowmark::io
