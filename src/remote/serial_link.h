#pragma once

#include <string>

#include "core/settings.h"
#include "platform/host.h"
#include "platform/serial_port.h"
#include "remote/serial_settings.h"

namespace vyr {

// Opens the remote-control port and gives it its line settings: at start-up
// from the configuration, and again when the COM settings are applied. At
// shutdown it reads the port's settings back for the configuration file and
// closes the port. `portName` is the view's port name ("COM1".."COM4", or
// empty while none was chosen); `handler` gets the port's notifications.
class SerialLink {
public:
    SerialLink(Host& host, SerialPort& port, Settings& settings, std::string& portName, SerialHandler handler)
        : host_(host), port_(port), settings_(settings), portName_(portName), handler_(std::move(handler)) {}

    // After the configuration file has been read: opens the port when
    // USE_SERIAL_PORT is 1, then applies the line settings (which a closed
    // port refuses; each refusal is logged).
    void OpenAtStartUp();

    // The COM settings page's Apply: the chosen port is closed if open,
    // opened again when USE_SERIAL_PORT is 1, and set up. Stops at the first
    // failure.
    void Apply(const SerialLineIndices& page);

    // What the port holds now, as the COM settings page shows it.
    SerialLineIndices Current() const { return ReadBackIndices(port_, portName_); }

    // Shutdown: the six serial keys of the configuration file from the port.
    void StoreSettings() { Current().StoreInto(settings_); }

    void Close() { port_.Close(); }

private:
    bool OpenPort(const char* caller);

    Host& host_;
    SerialPort& port_;
    Settings& settings_;
    std::string& portName_;
    SerialHandler handler_;
};

}  // namespace vyr
