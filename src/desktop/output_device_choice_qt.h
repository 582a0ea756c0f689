#pragma once

#include <QWidget>

#include "panels/output_device_choice.h"

namespace vyr {

// The Output page's "Output Devices" box over `choice`: per slot an editable
// list (the DACs found, "riya", "none", or an address typed in) with its
// Apply button, and a Scan button. The box starts a scan when it is made and
// picks the result up on a timer of its own, so the page never waits for the
// network. A refused choice says why under the slots.
QWidget* MakeOutputDeviceChoiceBox(OutputDeviceChoice& choice);

}  // namespace vyr
