/*
 * Each option applies only if its flag is set: a file name with a known extension is opened and
 * played, and the numeric options overwrite settings only when in range. Every value is logged
 * before its check, and clearing the flags at the end makes a second call do nothing.
 */
#include "app/apply_command_line.h"

#include <cstdint>
#include <string>

#include "app/main_window.h"
#include "core/log.h"

namespace vyr {

void ApplyCommandLine(CommandLineOptions& options, Settings& settings, FileCommands& files, PlaybackLoop& loop) {
    if (options.Has(CommandLineOptions::kFileName)) {
        LogMessage("Command Line: Input File Name is [" + options.fileName + "]");
        const std::string extension = FileNameExtension(options.fileName);
        LogMessage("Command Line: Input File Name Extension is [" + extension + "]");
        // Stays 0 for any other extension, so an unknown file is neither opened nor played;
        // "show.ild" gives "ILD" and opens as ILDA.
        int command = 0;
        if (extension == "ILD") command = kCmdOpenIlda;
        if (extension == "ABS") command = kCmdOpenAbs;
        if (extension == "TXT") command = kCmdOpenText;
        if (extension == "CTS") command = kCmdOpenCts;
        if (extension == "CLV") command = kCmdOpenClv;
        if (command != 0) files.Open(command, options.fileName);
        if (command != 0) loop.OnDisplayPlay();
    }
    if (options.Has(CommandLineOptions::kScanRate)) {
        // The cast keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535, which the range
        // check then refuses.
        const std::uint16_t rate = static_cast<std::uint16_t>(options.scanRate);
        LogMessage("Command Line: Scan Rate is " + std::to_string(rate));
        if (rate >= 1000 && rate <= 50000) settings.OUTPUT_PPS = rate;
    }
    if (options.Has(CommandLineOptions::kFrameDelay)) {
        // A negative delay wraps to a large value here, so the upper bound alone rejects it.
        const std::uint16_t delay = static_cast<std::uint16_t>(options.frameDelay);
        LogMessage("Command Line: Frame Delay is " + std::to_string(delay));
        if (delay <= 1000) settings.FRAME_DISPLAY_TIMER_VALUE = delay;
    }
    if (options.Has(CommandLineOptions::kBlankingShift)) {
        LogMessage("Command Line: Blanking Shift is " + std::to_string(options.blankingShift));
        if (options.blankingShift >= -50 && options.blankingShift <= 50) settings.BLANKING_SHIFT = options.blankingShift;
    }
    if (options.Has(CommandLineOptions::kInvertBlanking)) {
        LogMessage("Command Line: Invert Blanking");
        settings.INVERT_BLANKING = 1;
    }
    options.flags = 0;
}

}  // namespace vyr
