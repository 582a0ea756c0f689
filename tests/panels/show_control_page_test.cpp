// The Show Control preference page: what each edit accepts, and that a
// change takes effect when the operator leaves the edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/show_control_page.h"

namespace vyr {
namespace {

class RecordingControl final : public ShowControlSettingsControl {
public:
    void Apply() override { ++applies; }
    std::string Status() const override { return "OSC: 9000"; }
    int applies = 0;
};

struct EditCase {
    int id;
    const char* typed;
    const char* shown;
};

TEST(ShowControlPage, EditsStoreValidValuesAndRefuseOthers) {
    using P = CPrefProppageShowControl;
    Settings settings;
    RecordingControl control;
    P page(settings, &control);
    page.OnSetActive();
    EXPECT_EQ(page.texts, (std::array<std::string, 5>{"0", "127.0.0.1", "", "0", "1"}));
    EXPECT_EQ(page.status, "OSC: 9000");

    const std::vector<EditCase> cases = {
        {P::kOscPort, "9000", "9000"},
        {P::kOscPort, "65536", "9000"},   // refused: the stored port comes back
        {P::kOscPort, "90x", "9000"},
        {P::kOscPort, "", ""},            // typing: nothing stored
        {P::kOscBind, "192.168.", "192.168."},  // unfinished: shown, not stored
        {P::kOscBind, "127.0.0.2", "127.0.0.2"},
        {P::kOscBind, "127.0.0.1 x", "127.0.0.2"},
        {P::kOscFeedback, "127.0.0.1:70", "127.0.0.1:70"},
        {P::kOscFeedback, "127.0.0.1:7000", "127.0.0.1:7000"},
        {P::kDmxUniverse, "3", "3"},
        {P::kDmxUniverse, "-1", "3"},
        {P::kDmxStartChannel, "505", "505"},
        {P::kDmxStartChannel, "506", "505"},
        {P::kDmxStartChannel, "0", "505"},
    };
    for (const EditCase& c : cases) EXPECT_EQ(page.OnChange(c.id, c.typed), c.shown) << c.id << " " << c.typed;
    EXPECT_EQ(settings.OSC_PORT, 9000);
    EXPECT_EQ(settings.OSC_BIND, "127.0.0.2");
    EXPECT_EQ(settings.OSC_FEEDBACK, "127.0.0.1:7000");
    EXPECT_EQ(settings.DMX_UNIVERSE, 3);
    EXPECT_EQ(settings.DMX_START_CHANNEL, 505);
    // Nothing took effect while typing.
    EXPECT_EQ(control.applies, 0);
    page.OnEditDone();
    EXPECT_EQ(control.applies, 1);
    // Leaving the edit shows what is stored.
    EXPECT_EQ(page.texts[0], "9000");

    // An emptied feedback address is no fixed receiver.
    EXPECT_EQ(page.OnChange(P::kOscFeedback, ""), "");
    EXPECT_EQ(settings.OSC_FEEDBACK, "");
}

}  // namespace
}  // namespace vyr
