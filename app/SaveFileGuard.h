#pragma once

#include <string>

namespace app {

// Why an output file (--log, --trace, --record, --csv, a screenshot) must not be written: it is the
// save in `dataDir` or one of the files kept beside it (its lock, temporary and unreadable files),
// by name, through a link or as another name of the same file. Empty when the output is elsewhere.
// Opening such an output would cut the save short before it is read.
std::string outputClashWithSave(const std::string& output, const std::string& dataDir);

}  // namespace app
