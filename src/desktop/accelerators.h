#pragma once

#include <QList>
#include <QKeySequence>

#include <vector>

namespace vyr {

// A key of the main window and the command it runs. A command may have
// several keys: the shifted digits also answer as the characters a US
// keyboard gives them ("!" for Shift+1), since that is what some platforms
// report.
struct Accelerator {
    QList<QKeySequence> keys;
    int command;
};

// The operator keys of the main window: the track boxes, the motion and
// one-step commands and the camera reset. The file and playback keys belong
// to their menu entries.
const std::vector<Accelerator>& FormAccelerators();

}  // namespace vyr
