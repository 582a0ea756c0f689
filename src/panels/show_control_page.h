#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/settings.h"
#include "panels/pref_page.h"

namespace vyr {

// Show control as its preference page reaches it.
class ShowControlSettingsControl {
public:
    virtual ~ShowControlSettingsControl() = default;
    // Brings OSC and DMX in line with the settings (rebinding, re-registering).
    virtual void Apply() = 0;
    // The state as the status bar shows it ("" while both are off).
    virtual std::string Status() const = 0;
};

// "Show Control": the OSC server's port, bind address and feedback address,
// the DMX universe and start channel. A valid value is stored the moment it
// is typed; it takes effect (the server rebinds, the universe is registered
// again) when the operator leaves the edit or presses Enter, so that typing
// 9000 does not bind ports 9, 90 and 900 on the way.
class CPrefProppageShowControl final : public PrefPage {
public:
    enum : int { kOscPort = 1901, kOscBind = 1902, kOscFeedback = 1903, kDmxUniverse = 1904, kDmxStartChannel = 1905 };
    static constexpr std::array<int, 5> kEdits{kOscPort, kOscBind, kOscFeedback, kDmxUniverse, kDmxStartChannel};

    CPrefProppageShowControl(Settings& settings, ShowControlSettingsControl* control)
        : PrefPage(settings), control_(control) {}

    void Load() override;

    // An edit changed to `text`: a valid value is stored; an invalid one is
    // refused and the edit shows the stored value again; an empty one (the
    // operator is typing) stores nothing. Returns the text the edit is to show.
    std::string OnChange(int id, const std::string& text);
    // The operator left an edit: what was stored takes effect.
    void OnEditDone();

    // The edits' texts, in the order of kEdits.
    std::array<std::string, 5> texts;
    std::string status;

private:
    std::string Stored(int id) const;

    ShowControlSettingsControl* control_;
};

}  // namespace vyr
