/*
 * Pushes a stdio stream, or a folder's entries, to disk: fflush moves the stream's buffer into the
 * kernel, then fsync writes it to the device.
 */
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace vyr {

bool SyncFileToDisk(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) return false;
    const int fd = fileno(file);
    return fd >= 0 && fsync(fd) == 0;
}

void SyncFolderToDisk(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

}  // namespace vyr
