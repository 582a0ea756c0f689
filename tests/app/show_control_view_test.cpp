// OSC and DMX show control as the view wires it: messages and console
// frames reach the live control panel, the transport and the laser output,
// and surfaces get the status back. The network services are played by the
// test; the DAC is the simulated one.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/orbit3d_view.h"
#include "support/fake_show_control.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/stand_in_windows.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

using test::Float;
using test::Int;
using test::Text;

// A frame is lit when any point has a nonzero value in fields 2 to 4. An empty frame is never lit.
bool Lit(const test::RiyaCall& frame) {
    return std::any_of(frame.points.begin(), frame.points.end(),
                       [](const std::array<int, 6>& p) { return p[2] != 0 || p[3] != 0 || p[4] != 0; });
}

// The largest value in fields 2 to 4 over all points, or 0 for a frame with no points.
int Brightest(const test::RiyaCall& frame) {
    int most = 0;
    for (const auto& p : frame.points) most = std::max({most, p[2], p[3], p[4]});
    return most;
}

// Tests change settings_ before Start, which writes it to the home. The files are created in SetUp
// and refer to each other by bare name, which resolves through the content directory set to the
// home with a trailing slash.
class ShowControlViewTest : public test::ViewInHome {
protected:
    void SetUp() override {
        ViewInHome::SetUp();
        if (IsSkipped()) return;
        settings_.CONTENT_DIRECTORY_NAME = home_.Path().string() + "/";
        settings_.DISPLAY_LASER = 1;
        test::WriteFileBytes(home_.File("square.ild"), test::SquareIlda());
        test::WriteFileBytes(home_.File("idle.cts"), "VYR_PLAYER_SCRIPT\r\nJD 1000\r\n");
        test::WriteFileBytes(home_.File("show.cts"), "VYR_PLAYER_SCRIPT\r\nRIF 1 square.ild 1\r\nSCF 1 1.0 JD 1000\r\n");
        // Page 1 holds the idle script on button 1 and the square on button 2 ("Two"). Page 2
        // holds the square on button 5 ("Five").
        test::WriteFileBytes(home_.File("show.clv"), "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n1 idle.cts Idle\r\n"
                                                     "2 show.cts Two\r\nPAGE 2\r\n5 show.cts Five\r\n");
    }

    // With withShow false the view starts without the live-control file. The fake OSC and DMX
    // services are always handed to it.
    void Start(bool withShow = true) {
        WriteSettings(settings_);
        StartView(withShow ? std::vector<std::string>{home_.File("show.clv")} : std::vector<std::string>{},
                  {.dialogWindows = &windows_, .showControl = {&osc_, &dmx_}});
    }

    // Presses button 2 of page 1 (the square) and lets it draw.
    void PlaySquare() {
        // Two integers to /vyr/cue mean page 1, button 2. Three ticks give the square time to draw
        // a lit frame.
        osc_.Receive("/vyr/cue", {Int(1), Int(2)});
        Tick(3);
        ASSERT_TRUE(Lit(Frames().back()));
    }

    test::FakeOscService osc_;
    test::FakeDmxService dmx_;
    test::StandInWindows windows_;
    Settings settings_;
};

// With neither OSC nor DMX configured, nothing is opened or registered and status pane 5 stays
// empty. The saved file gains no OSC_ or DMX_ keys and keeps 58 lines.
TEST_F(ShowControlViewTest, OffByDefaultAndTheFileStaysAsItWas) {
    Start();
    EXPECT_TRUE(osc_.opens.empty());
    EXPECT_TRUE(dmx_.universes.empty());
    EXPECT_EQ(host_.panes[5], "");
    app_.reset();
    const std::string saved = test::ReadFileBytes(home_.File(kConfigurationFileName));
    EXPECT_EQ(saved.find("OSC_"), std::string::npos);
    EXPECT_EQ(saved.find("DMX_"), std::string::npos);
    EXPECT_EQ(test::CrLfLines(saved).size(), 58u);
}

TEST_F(ShowControlViewTest, OscSelectsPagesPressesCuesRunsCommandsAndIgnoresReleases) {
    settings_.OSC_PORT = 9000;
    Start();
    ASSERT_EQ(osc_.opens, (std::vector<std::pair<std::string, int>>{{"127.0.0.1", 9000}}));
    EXPECT_EQ(host_.panes[5], "OSC: 9000");
    CLiveControl* panel = view_->liveControl();
    ASSERT_NE(panel, nullptr);

    // A float is accepted as a page number.
    osc_.Receive("/vyr/page", {Float(2.0f)});
    EXPECT_EQ(panel->currentPage, 2);
    osc_.Receive("/vyr/cue", {Int(5)});
    EXPECT_EQ(panel->queButton, 5);
    EXPECT_EQ(host_.title, "Five");

    // A surface's release, and a bundle of them, do nothing.
    osc_.Receive("/vyr/cue", {Float(0.0f)});
    osc_.Receive("/vyr/page", {Int(0)});
    osc_.Receive("/vyr/play", {Float(0.0f)});
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_EQ(panel->queButton, 5);

    osc_.Receive("/vyr/cue", {Int(1), Int(2)});
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(panel->queButton, 2);
    EXPECT_EQ(host_.title, "Two");

    // Command 30002 stops playback. /vyr/play with no arguments restarts it, and /vyr/pause with a
    // nonzero float stops it again.
    ASSERT_EQ(view_->loop().playing, 1);
    osc_.Receive("/vyr/command", {Int(30002)});
    EXPECT_EQ(view_->loop().playing, 0);
    osc_.Receive("/vyr/play");
    EXPECT_EQ(view_->loop().playing, 1);
    osc_.Receive("/vyr/pause", {Float(1.0f)});
    EXPECT_EQ(view_->loop().playing, 0);

    // Bad messages: one line each, nothing changes.
    osc_.Receive("/vyr/page", {Int(13)});
    osc_.Receive("/vyr/cue", {Text("x")});
    osc_.Receive("/nope", {Int(1)});
    osc_.Receive("/vyr/command", {Int(99)});
    const auto log = home_.LogLines();
    EXPECT_THAT(log, test::LogHas("OnOscMessage(): Number out of range for /vyr/page", 1));
    EXPECT_THAT(log, test::LogHas("OnOscMessage(): Wrong arguments for /vyr/cue", 1));
    EXPECT_THAT(log, test::LogHas("OnOscMessage(): Unknown address /nope", 1));
    EXPECT_THAT(log, test::LogHas("OnOscMessage(): No such command 99", 1));
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(panel->queButton, 2);
}

// One dark frame is sent at once. No frames at all follow during five ticks, and the saved
// DISPLAY_LASER setting stays 1.
TEST_F(ShowControlViewTest, BlackoutDarkensAtOnceAndHoldsUntilReleased) {
    settings_.OSC_PORT = 9000;
    Start();
    PlaySquare();
    std::size_t frames = Frames().size();

    osc_.Receive("/vyr/blackout", {Float(1.0f)});
    // Dark at once, then nothing reaches the laser while it holds.
    ASSERT_EQ(Frames().size(), frames + 1);
    EXPECT_FALSE(Lit(Frames().back()));
    frames = Frames().size();
    Tick(5);
    EXPECT_EQ(Frames().size(), frames);
    EXPECT_EQ(view_->settings().DISPLAY_LASER, 1);  // a blackout is not a saved setting

    // An integer 0 releases the blackout, and the next ticks draw lit frames again.
    osc_.Receive("/vyr/blackout", {Int(0)});
    Tick(2);
    ASSERT_GT(Frames().size(), frames);
    EXPECT_TRUE(Lit(Frames().back()));
}

// A batch with 10000 malformed packets, then 2000 unknown addresses, must add between 1 and 25 log
// lines in all.
TEST_F(ShowControlViewTest, AFloodOfBadInputLeavesABoundedLog) {
    settings_.OSC_PORT = 9000;
    Start();
    const std::size_t before = home_.LogLines().size();
    OscBatch malformed;
    malformed.malformed = 10000;
    osc_.handler(std::move(malformed));
    for (int i = 0; i < 2000; ++i) osc_.Receive("/garbage");
    const std::size_t added = home_.LogLines().size() - before;
    EXPECT_GE(added, 1u);
    EXPECT_LE(added, 25u);
}

TEST_F(ShowControlViewTest, SubscribersAndTheFeedbackAddressGetTheStatusAndItsChanges) {
    settings_.OSC_PORT = 9000;
    settings_.OSC_FEEDBACK = "127.0.0.1:7000";
    Start();
    osc_.sent.clear();
    // The subscriber's port, 6000, is where the four status messages go, in this fixed order,
    // right after it subscribes.
    osc_.Receive("/vyr/subscribe", {}, 6000);
    std::vector<std::string> addresses;
    for (const auto& [to, message] : osc_.sent) {
        EXPECT_EQ(to, (OscEndpoint{"127.0.0.1", 6000}));
        addresses.push_back(message.address);
    }
    EXPECT_EQ(addresses, (std::vector<std::string>{"/vyr/status/page", "/vyr/status/cue", "/vyr/status/playing",
                                                   "/vyr/status/script"}));

    osc_.sent.clear();
    // A cue change sends /vyr/status/cue with the button number and its label, first to the
    // subscriber and then to the feedback address.
    osc_.Receive("/vyr/cue", {Int(1), Int(2)});
    std::vector<OscEndpoint> cueTo;
    for (const auto& [to, message] : osc_.sent) {
        if (message.address != "/vyr/status/cue") continue;
        cueTo.push_back(to);
        ASSERT_EQ(message.arguments.size(), 2u);
        EXPECT_EQ(message.arguments[0].number, 2.0);
        EXPECT_EQ(message.arguments[1].text, "Two");
    }
    EXPECT_EQ(cueTo, (std::vector<OscEndpoint>{{"127.0.0.1", 6000}, {"127.0.0.1", 7000}}));

    // Nothing changed, nothing sent.
    osc_.sent.clear();
    // A playback tick with no state change sends nothing to anyone.
    view_->OnTimer(PLAYBACK_TIMER);
    EXPECT_TRUE(osc_.sent.empty());
}

// With start channel 10, channels 10 and 11 carry page and cue. The values 2 and 5 press button 5
// of page 2.
TEST_F(ShowControlViewTest, DmxChannelsActOnChangeOnly) {
    settings_.DMX_UNIVERSE = 3;
    settings_.DMX_START_CHANNEL = 10;
    Start();
    ASSERT_EQ(dmx_.universes, (std::vector<unsigned>{3}));
    CLiveControl* panel = view_->liveControl();
    ASSERT_NE(panel, nullptr);

    dmx_.Frame(10, {2, 5, 255, 255, 128});
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_EQ(panel->queButton, 5);

    // The operator moves on; the console resends the same frame: nothing.
    panel->SelectPage(1);
    panel->PressButton(1);
    // Forty identical frames change nothing, because only a changed channel value acts.
    for (int i = 0; i < 40; ++i) dmx_.Frame(10, {2, 5, 255, 255, 128});
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(panel->queButton, 1);

    // The cue fader back to 0 does nothing; up to 2 presses button 2 of the page now chosen.
    dmx_.Frame(10, {2, 0, 255, 255, 128});
    EXPECT_EQ(panel->queButton, 1);
    // Page changes 2→1 and cue changes 0→2 in one frame, so button 2 of page 1 is pressed.
    dmx_.Frame(10, {1, 2, 255, 255, 128});
    EXPECT_EQ(panel->currentPage, 1);
    EXPECT_EQ(panel->queButton, 2);
    EXPECT_EQ(host_.title, "Two");
}

// Universe 1 with start channel left at its default. The next three channels act as dimmer, enable
// and speed.
TEST_F(ShowControlViewTest, DmxDimmerEnableAndSpeedShapeTheOutput) {
    settings_.DMX_UNIVERSE = 1;
    settings_.OSC_PORT = 9000;
    Start();
    PlaySquare();
    const int full = Brightest(Frames().back());
    ASSERT_GT(full, 200);

    dmx_.Frame(1, {0, 0, 128, 255, 128});
    Tick();
    // Dimmer 128 scales the brightest value by 128/255, within 1.
    EXPECT_NEAR(Brightest(Frames().back()), full * 128 / 255, 1);

    std::size_t frames = Frames().size();
    // Enable 127 darkens at once with one frame and then holds off all output. Enable 128 turns
    // output back on.
    dmx_.Frame(1, {0, 0, 128, 127, 128});
    ASSERT_EQ(Frames().size(), frames + 1);
    EXPECT_FALSE(Lit(Frames().back()));
    frames = Frames().size();
    Tick(3);
    EXPECT_EQ(Frames().size(), frames);
    dmx_.Frame(1, {0, 0, 255, 128, 128});
    Tick();
    EXPECT_EQ(Brightest(Frames().back()), full);

    // Speed 128 gives a 100 ms display timer, 255 gives 50 and 64 gives 200. The saved
    // FRAME_DISPLAY_TIMER_VALUE still reads 100 afterwards.
    ASSERT_EQ(host_.timers.at(DISPLAY_TIMER), 100);
    dmx_.Frame(1, {0, 0, 255, 255, 255});
    EXPECT_EQ(host_.timers.at(DISPLAY_TIMER), 50);
    dmx_.Frame(1, {0, 0, 255, 255, 64});
    EXPECT_EQ(host_.timers.at(DISPLAY_TIMER), 200);
    dmx_.Frame(1, {0, 0, 255, 255, 128});
    EXPECT_EQ(host_.timers.at(DISPLAY_TIMER), 100);
    EXPECT_EQ(view_->settings().FRAME_DISPLAY_TIMER_VALUE, 100);
}

TEST_F(ShowControlViewTest, AnOutageOfTheDmxServerIsLoggedOnceAndShown) {
    settings_.DMX_UNIVERSE = 7;
    Start(false);
    const std::string unreachable =
        "OnDmxState(): Unable to reach olad; the show goes on and the player keeps trying.";
    const std::string lost =
        "OnDmxState(): Lost the connection to olad; the show goes on and the player reconnects when it returns.";
    // Five connecting reports log the unreachable line only once. A lost link logs its line once
    // across three reports, and each of the two reconnects logs the receiving line.
    for (int i = 0; i < 5; ++i) dmx_.handlers.state(DmxLinkState::kConnecting, "");
    EXPECT_EQ(host_.panes[5], "DMX: 7 (no olad)");
    dmx_.handlers.state(DmxLinkState::kConnected, "");
    EXPECT_EQ(host_.panes[5], "DMX: 7");
    for (int i = 0; i < 3; ++i) dmx_.handlers.state(DmxLinkState::kLost, "");
    EXPECT_EQ(host_.panes[5], "DMX: 7 (olad lost)");
    dmx_.handlers.state(DmxLinkState::kConnected, "");
    const auto log = home_.LogLines();
    EXPECT_THAT(log, test::LogHas(unreachable, 1));
    EXPECT_THAT(log, test::LogHas(lost, 1));
    EXPECT_THAT(log, test::LogHas("OnDmxState(): Receiving DMX universe 7 from olad.", 2));
}

TEST_F(ShowControlViewTest, APortThatCannotBeOpenedIsLoggedAndShown) {
    settings_.OSC_PORT = 9000;
    // The fake fails to open with this text, which appears in both the log line and the status
    // pane.
    osc_.failWith = "Address already in use";
    Start(false);
    EXPECT_THAT(home_, test::LogHas("OpenShowControl(): Unable to open the OSC port 127.0.0.1:9000: Address "
                                    "already in use",
                                    1));
    EXPECT_EQ(host_.panes[5], "OSC: failed");
}

TEST_F(ShowControlViewTest, ThePreferencePageRebindsAndReregistersAtOnce) {
    Start(false);
    ASSERT_TRUE(view_->OnCommand(32815));  // Options > Preferences
    ASSERT_EQ(view_->dialogs().Sheets().size(), 1u);
    CPrefProppageShowControl& page = view_->dialogs().Sheets()[0]->showControlPage;
    page.OnSetActive();
    // Changes take effect on OnEditDone: the OSC port is bound and the DMX universe registered
    // right away, and the status pane shows the page's status text.
    page.OnChange(CPrefProppageShowControl::kOscPort, "9001");
    page.OnChange(CPrefProppageShowControl::kDmxUniverse, "2");
    page.OnEditDone();
    EXPECT_EQ(osc_.opens, (std::vector<std::pair<std::string, int>>{{"127.0.0.1", 9001}}));
    EXPECT_EQ(dmx_.universes, (std::vector<unsigned>{2}));
    EXPECT_EQ(page.status, "OSC: 9001  DMX: 2 (no olad)");
    EXPECT_EQ(host_.panes[5], page.status);

    page.OnChange(CPrefProppageShowControl::kOscPort, "9002");
    // Universe 0 closes DMX, and the OSC port change closes the old binding before opening 9002.
    page.OnChange(CPrefProppageShowControl::kDmxUniverse, "0");
    page.OnEditDone();
    EXPECT_EQ(osc_.closes, 1);
    EXPECT_EQ(osc_.opens.back(), (std::pair<std::string, int>{"127.0.0.1", 9002}));
    EXPECT_FALSE(dmx_.open);
    // Leaving an edit without a change rebinds nothing.
    page.OnEditDone();
    EXPECT_EQ(osc_.opens.size(), 2u);

    app_.reset();
    const std::string saved = test::ReadFileBytes(home_.File(kConfigurationFileName));
    EXPECT_NE(saved.find("\r\nOSC_PORT=9002\r\n"), std::string::npos);
    // The saved file holds the new OSC port but no DMX_UNIVERSE key, since the universe ended at
    // 0.
    EXPECT_EQ(saved.find("DMX_UNIVERSE"), std::string::npos);
}

}  // namespace
}  // namespace vyr
