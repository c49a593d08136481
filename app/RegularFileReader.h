#pragma once

#include <cstddef>
#include <string>

namespace app {

struct FileRead {
  std::string text;
  std::string error;  // why the file was not read, as "it is a FIFO, not a regular file"; empty when read
};

// The whole of a regular file of at most maxBytes. A directory, a FIFO, a device (/dev/zero) or a
// larger file is refused at once: nothing waits for a writer or reads without end.
FileRead readRegularFile(const std::string& path, size_t maxBytes);

}  // namespace app
