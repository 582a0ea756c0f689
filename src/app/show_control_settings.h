#pragma once

#include "panels/show_control_page.h"
#include "remote/show_control.h"

namespace vyr {

// The Show Control page's way to the view's show control.
class ViewShowControlSettings final : public ShowControlSettingsControl {
public:
    explicit ViewShowControlSettings(ShowControl& control) : control_(control) {}
    void Apply() override { control_.Apply(); }
    std::string Status() const override { return control_.StatusText(); }

private:
    ShowControl& control_;
};

}  // namespace vyr
