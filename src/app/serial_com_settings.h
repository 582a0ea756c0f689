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

    SerialLineIndices ReadBack() const override { return link_.Current(); }
    void Apply(const SerialLineIndices& choice) override { link_.Apply(choice); }

private:
    SerialLink& link_;
};

}  // namespace vyr
