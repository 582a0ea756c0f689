#pragma once

#include "app/command_line.h"
#include "app/file_commands.h"
#include "core/settings.h"
#include "playback/main_loop.h"

namespace vyr {

// What the command line asks for at start-up, once the configuration file has
// been read: the file named opens and plays, and the rate, display period and
// blanking options override the file's values when they are in range. Every
// option is logged; the flags are cleared afterwards.
void ApplyCommandLine(CommandLineOptions& options, Settings& settings, FileCommands& files, PlaybackLoop& loop);

}  // namespace vyr
