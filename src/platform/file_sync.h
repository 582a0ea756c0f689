#pragma once

#include <cstdio>
#include <string>

#include "core/file_replace.h"

namespace vyr {

// Pushes what has been written to an open stream down to the storage device,
// so that a file about to replace another survives a crash or power loss.
bool SyncFileToDisk(std::FILE* file);
// Makes the entries of `folder` (a rename into it) durable; a folder that
// cannot be opened or synced is left as it is.
void SyncFolderToDisk(const std::string& folder);

// Both, as the engine's file writers take them.
inline FileDurability SystemFileDurability() { return FileDurability{SyncFileToDisk, SyncFolderToDisk}; }

}  // namespace vyr
