#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace eng {

struct OutputFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OutputFile = std::unique_ptr<std::FILE, OutputFileCloser>;

// Opens a file the program writes its output to (a log, a trace, a recording, a table), truncated
// or appended to, close-on-exec. Opening never waits: a FIFO with no reader is refused at once
// (null, with the reason in `error`) instead of holding the game until one comes.
OutputFile openOutputFile(const std::string& path, bool append, std::string& error);

}  // namespace eng
