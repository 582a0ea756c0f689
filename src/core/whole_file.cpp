/*
 * Reads a whole file in 16 KiB chunks until a short read, then uses ferror to tell a read error
 * from end of file.
 */
#include "core/whole_file.h"

#include <cstdio>

namespace vyr {

WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return WholeFileRead::kOpenFailed;
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        // A short read ends the loop, so an empty file reads as kRead with no bytes.
        if (got < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    return failed ? WholeFileRead::kReadFailed : WholeFileRead::kRead;
}

}  // namespace vyr
