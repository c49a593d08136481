#pragma once

#include <string>

namespace app {

// Why an output file (--log, --trace, --record, --csv, a screenshot) must not be written: it is the
// save in `dataDir` or one of the files kept beside it (its lock, temporary and unreadable files),
// by name, through a link, or as a file (device and inode: a hard link, a bind mount of the data
// directory), existing or not yet. Empty when the output is elsewhere.
// Opening such an output would cut the save short before it is read.
std::string outputClashWithSave(const std::string& output, const std::string& dataDir);

}  // namespace app
