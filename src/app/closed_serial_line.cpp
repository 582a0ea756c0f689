/*
 * Stands in for a serial port that never opens: ReadBack turns a stored "COM1".."COM4" into port
 * index 0..3 with default line values, and Apply records the name and logs a failure.
 */
#include "app/closed_serial_line.h"

#include "core/log.h"

namespace vyr {

ComLineChoice ClosedSerialLine::ReadBack() const {
    ComLineChoice closed;  // 9600, 8 bits, no parity, 1 bit, hardware
    closed.port = -1;
    if (portName_.size() == 4 && portName_.compare(0, 3, "COM") == 0 && portName_[3] >= '1' && portName_[3] <= '4') {
        // "COM3" gives 2; any other name keeps -1.
        closed.port = portName_[3] - '1';
    }
    return closed;
}

void ClosedSerialLine::Apply(const ComLineChoice& choice) {
    portName_ = "COM" + std::to_string(choice.port + 1);
    if (settings_.USE_SERIAL_PORT == 1) {
        host_.MessageBox("Unable to open COM-port", MessageIcon::kError);
        LogMessage("OnButtonComApply(): Unable to open COM-port.");
        return;
    }
    LogMessage("OnButtonComApply(): COM Setup() failed.");
}

}  // namespace vyr
