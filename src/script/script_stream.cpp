/*
 * Reads a whole script file into memory once through stdio and keeps every later seek within the
 * loaded bytes.
 */
#include "script/script_stream.h"

#include <cstdio>

namespace vyr {

std::unique_ptr<ScriptStream> ScriptStream::Open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::string bytes;
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.append(buffer, got);
        // A short read means either end of file or a read error; ferror tells the two apart, so a
        // failed read gives null instead of a script cut short.
        if (got < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) return nullptr;
    return std::make_unique<ScriptStream>(std::move(bytes));
}

bool ScriptStream::Seek(std::size_t position) {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
}

}  // namespace vyr
