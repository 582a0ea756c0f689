#pragma once

#include <QKeySequence>

#include <vector>

namespace vyr {

// A key of the main window and the command it runs. Each key is given once
// only, in the form the platform matches: Shift+1 (not "!"), "+" and "_"
// (not Shift with them); a second form of the same key would make Qt find
// the press ambiguous and run nothing.
struct Accelerator {
    QKeySequence keys;
    int command;
};

// The operator keys of the main window: the track boxes, the motion and
// one-step commands and the camera reset. The file and playback keys belong
// to their menu entries.
const std::vector<Accelerator>& FormAccelerators();

}  // namespace vyr
