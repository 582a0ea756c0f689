#pragma once

#include "panels/preferences.h"
#include "remote/serial_link.h"
#include "remote/serial_settings.h"

namespace vyr {

// The COM settings page's way to the view's serial port: the line as the
// port holds it, and the page's Apply.
class SerialComSettings final : public ComSettingsControl {
public:
    explicit SerialComSettings(SerialLink& link) : link_(link) {}

    ComLineChoice ReadBack() const override {
        const SerialLineIndices now = link_.Current();
        return {now.port, now.baudRate, now.dataBits, now.parity, now.stopBits, now.handshake};
    }
    void Apply(const ComLineChoice& choice) override {
        SerialLineIndices page;
        page.port = choice.port;
        page.baudRate = choice.baudRate;
        page.dataBits = choice.dataBits;
        page.parity = choice.parity;
        page.stopBits = choice.stopBits;
        page.handshake = choice.handshake;
        link_.Apply(page);
    }

private:
    SerialLink& link_;
};

}  // namespace vyr
