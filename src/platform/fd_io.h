// Writing to a POSIX file descriptor, for the platform's own file and printer code only:
// nothing above src/platform/ includes this.
#pragma once

#include <string_view>

// Writes all of BYTES to FD, going on after short writes and interrupted calls; false on
// the first failure.
bool write_all(int fd, std::string_view bytes);
