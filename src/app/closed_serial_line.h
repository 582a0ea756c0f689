#pragma once

#include <string>

#include "core/settings.h"
#include "panels/preferences.h"
#include "platform/host.h"

namespace vyr {

// The COM settings page's port while the player has no serial port: the
// port never opens, so it reads back as a closed port does and every Apply
// stops at the first step that needs an open port.
class ClosedSerialLine final : public ComSettingsControl {
public:
    ClosedSerialLine(Host& host, const Settings& settings) : host_(host), settings_(settings) {}

    ComLineChoice ReadBack() const override;
    void Apply(const ComLineChoice& choice) override;

    // "COM1".."COM4" once a port was chosen, else empty.
    const std::string& PortName() const { return portName_; }

private:
    Host& host_;
    const Settings& settings_;
    std::string portName_;
};

}  // namespace vyr
