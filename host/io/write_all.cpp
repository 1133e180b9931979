/*
 * Loops over write() until the kernel has taken the whole buffer or reports an error.
 */
#include "io/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace stowmark::io {

bool write_all(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      // A signal arrived before any byte was taken, so the same range is retried.
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace stowmark::io
