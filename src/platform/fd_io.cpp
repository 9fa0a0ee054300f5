// Writing to a POSIX file descriptor: shared by the DOS file services and the printer
// device target.
#include "platform/fd_io.h"

#include <cerrno>
#include <unistd.h>

bool write_all(int fd, std::string_view bytes) {
    const char *p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}
