#include "core/file_replace.h"

#include <filesystem>

namespace vyr {

ReplaceResult ReplaceFile(const std::string& path, const std::string& tempPath,
                          const std::function<bool(std::FILE*)>& write, const FileDurability& durability,
                          bool unbuffered) {
    std::FILE* file = std::fopen(tempPath.c_str(), "wb");
    if (file == nullptr) return ReplaceResult::kOpenFailed;
    if (unbuffered) std::setvbuf(file, nullptr, _IONBF, 0);
    ReplaceResult result = write(file) ? ReplaceResult::kReplaced : ReplaceResult::kWriteFailed;
    const bool flushed = std::fflush(file) == 0;
    bool synced = true;
    if (result == ReplaceResult::kReplaced && flushed && durability.syncFile != nullptr) {
        synced = durability.syncFile(file);
    }
    const bool closed = std::fclose(file) == 0;
    if (result == ReplaceResult::kReplaced && !(flushed && synced && closed)) result = ReplaceResult::kFlushFailed;
    // Only a complete file replaces the old one; rename does that in one step.
    if (result == ReplaceResult::kReplaced && std::rename(tempPath.c_str(), path.c_str()) != 0) {
        result = ReplaceResult::kRenameFailed;
    }
    if (result != ReplaceResult::kReplaced) {
        std::remove(tempPath.c_str());
        return result;
    }
    // The new name itself lives in the folder. Its sync failing leaves the
    // file replaced, only less certain to survive a power cut, so it is not
    // reported as a failed write.
    if (durability.syncFolder != nullptr) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        durability.syncFolder(folder.empty() ? std::string(".") : folder.string());
    }
    return result;
}

}  // namespace vyr
