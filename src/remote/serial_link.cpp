/*
 * Opens the remote-control serial port and applies its line settings, both at start-up from the
 * stored settings and when the settings page is applied. The stored indices are converted to port
 * values by the serial_settings functions before Setup and SetupHandshaking.
 */
#include "remote/serial_link.h"

#include "core/log.h"

namespace vyr {

bool SerialLink::OpenPort(const char* caller) {
    // A return of 0 from Open means success; otherwise the user is told and the failure is logged
    // under the caller's name.
    if (port_.Open(portName_, handler_, 0, 0, 0) == 0) return true;
    host_.MessageBox("Unable to open COM-port", MessageIcon::kError);
    LogMessage(std::string(caller) + "(): Unable to open COM-port.");
    return false;
}

void SerialLink::OpenAtStartUp() {
    const SerialLineIndices wanted = SerialLineIndices::FromSettings(settings_);
    if (settings_.USE_SERIAL_PORT == 1) {
        portName_ = ComPortName(wanted.port);
        OpenPort("OnInitialUpdate");
    }
    // Setup runs even if opening was skipped or failed; its failures are only logged.
    if (port_.Setup(BaudRateOfIndex(wanted.baudRate), DataBitsOfIndex(wanted.dataBits), ParityOfIndex(wanted.parity),
                    StopBitsOfIndex(wanted.stopBits)) != 0) {
        LogMessage("OnInitialUpdate(): COM Setup() failed.");
    }
    if (port_.SetupHandshaking(HandshakeOfIndex(wanted.handshake)) != 0) {
        LogMessage("OnInitialUpdate(): COM SetupHandshaking() failed.");
    }
}

void SerialLink::Apply(const SerialLineIndices& page) {
    portName_ = ComPortName(page.port);
    if (port_.IsOpen()) port_.Close();
    // With USE_SERIAL_PORT not 1, the port stays closed, yet Setup is still attempted.
    if (settings_.USE_SERIAL_PORT == 1 && !OpenPort("OnButtonComApply")) return;
    if (port_.Setup(BaudRateOfIndex(page.baudRate), DataBitsOfIndex(page.dataBits), ParityOfIndex(page.parity),
                    StopBitsOfIndex(page.stopBits)) != 0) {
        LogMessage("OnButtonComApply(): COM Setup() failed.");
        return;
    }
    if (port_.SetupHandshaking(HandshakeOfIndex(page.handshake)) != 0) {
        LogMessage("OnButtonComApply(): COM SetupHandshaking() failed.");
    }
}

}  // namespace vyr
