#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace vyr {

// The system's ways of making a written file durable (fsync on POSIX). The
// engine has no portable way to do that itself, so the platform hands them
// in; a null member skips its step (tests that do not care, fuzzers).
struct FileDurability {
    // Pushes an open file's contents down to the storage device; false on failure.
    bool (*syncFile)(std::FILE* file) = nullptr;
    // Makes a rename inside `folder` durable.
    void (*syncFolder)(const std::string& folder) = nullptr;
};

enum class ReplaceResult {
    kReplaced,
    kOpenFailed,   // the temporary file could not be created
    kWriteFailed,  // the writer said so (and has reported it)
    kFlushFailed,  // writing out, syncing or closing the temporary file failed
    kRenameFailed,
};

// Replaces the file at `path` as a whole or not at all: `write` fills a
// temporary file at `tempPath` beside it, which is flushed, synced, closed and
// renamed over `path`, and then the folder is synced, so that a crash or a
// power cut leaves either the old file or the new one. On any failure the
// temporary file is removed and `path` is left as it was. `unbuffered`
// writes through at once, so that a failing write shows at the value it hit.
ReplaceResult ReplaceFile(const std::string& path, const std::string& tempPath,
                          const std::function<bool(std::FILE*)>& write, const FileDurability& durability,
                          bool unbuffered = false);

}  // namespace vyr
