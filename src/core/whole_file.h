#pragma once

#include <string>

namespace vyr {

enum class WholeFileRead {
    kRead,
    kOpenFailed,  // no such file, or it may not be opened for reading
    kReadFailed,  // opened, but reading it failed (a folder, an I/O error)
};

// Reads the file at `path` whole, in binary, into `bytes`. The player reads
// the files an operator loads (scripts, live control files, definitions, its
// configuration) at once and keeps no descriptor open. After kReadFailed,
// `bytes` holds what could be read before the failure; after kOpenFailed it
// is empty.
WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace vyr
