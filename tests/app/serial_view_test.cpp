// The view's remote-control port: opening at start-up, the COM settings'
// Apply, commands from the line, and the settings saved at shutdown, on a
// pseudo-terminal through the real port and listener.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/config_file.h"
#include "app/main_window.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/serial_port_termios.h"
#include "platform/posix/shared_library_dlopen.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/posting_host.h"
#include "support/pty_pair.h"
#include "support/riya_trace.h"
#include "support/stand_in_windows.h"
#include "support/temp_home.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

using ::testing::Not;

// These are the three start-up lines the view logs when the port cannot be opened, configured, or
// given its handshake.
const std::string kOpenFailed = "OnInitialUpdate(): Unable to open COM-port.";
const std::string kSetupFailed = "OnInitialUpdate(): COM Setup() failed.";
const std::string kHandshakeFailed = "OnInitialUpdate(): COM SetupHandshaking() failed.";

// The real port as the view sees it, counting the bytes the view has read
// from it: the test knows when a write has been taken without looking into
// the view.
class CountingPort final : public SerialPort {
public:
    // The wrapped port is held by reference, so it must outlive this object. The fixture makes
    // sure of that by declaring port_ before counted_.
    explicit CountingPort(SerialPort& port) : port_(port) {}

    std::size_t BytesRead() const { return bytesRead_; }

    // Every call is forwarded unchanged. Only Read adds anything.
    long Open(const std::string& portName, SerialHandler handler, std::intptr_t userValue, std::size_t inputQueue,
              std::size_t outputQueue) override {
        return port_.Open(portName, std::move(handler), userValue, inputQueue, outputQueue);
    }
    long Close() override { return port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    long Setup(int baudRate, int dataBits, int parity, int stopBits) override {
        return port_.Setup(baudRate, dataBits, parity, stopBits);
    }
    long SetupHandshaking(int handshake) override { return port_.SetupHandshaking(handshake); }
    // The count reported by each read is added whatever the result. BytesRead is therefore the
    // total of bytes handed to the view.
    long Read(void* buffer, std::size_t size, std::size_t& count) override {
        const long result = port_.Read(buffer, size, count);
        bytesRead_ += count;
        return result;
    }
    int GetBaudRate() const override { return port_.GetBaudRate(); }
    int GetDataBits() const override { return port_.GetDataBits(); }
    int GetParity() const override { return port_.GetParity(); }
    int GetStopBits() const override { return port_.GetStopBits(); }
    int GetHandshaking() const override { return port_.GetHandshaking(); }
    long LastError() const override { return port_.LastError(); }

private:
    SerialPort& port_;
    std::size_t bytesRead_ = 0;
};

// The view runs on a PostingHost, whose queued notifications are handled only when the test runs
// them. The pty's slave side is registered as COM2.
class SerialViewTest : public test::ViewInHomeOn<test::PostingHost> {
protected:
    void SetUp() override {
        // The pty is checked before the base SetUp runs, so a machine without pseudo-terminals
        // skips before any home or view is prepared.
        if (!pty_.Ok()) GTEST_SKIP() << "no pseudo-terminals";
        ViewInHomeOn::SetUp();
    }
    // Stopping at tear-down runs the shutdown even when a test ends early, which closes the port
    // and writes the configuration.
    void TearDown() override { Stop(); }

    // Each test starts from default Settings and changes only what it names. The result is written
    // before Start reads it.
    void Configure(void (*change)(Settings&)) {
        Settings settings;
        change(settings);
        WriteSettings(settings);
    }

    void Start() { StartView({}, test::ViewParts{.serialPort = &counted_, .dialogWindows = &windows_}); }
    // Destroying the application runs the view's shutdown. view_ is cleared with it so nothing
    // touches the view afterwards.
    void Stop() {
        app_.reset();
        view_ = nullptr;
    }

    // The configuration file written at shutdown, key by key.
    std::map<std::string, std::string> Saved() const {
        std::map<std::string, std::string> values;
        // Each CR-LF line is split at its first '='. Lines without one are skipped, and a later
        // duplicate key overwrites an earlier one.
        for (const std::string& line : test::CrLfLines(test::ReadFileBytes(home_.File(kConfigurationFileName)))) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }

    // Each "present" on the canvas is one drawn frame, so the difference between two readings
    // counts the frames drawn in between.
    int Presents() const { return host_.inner.canvas.Count("present"); }

    // The COM settings page of a newly opened preference sheet, as the window
    // shows it: loaded from the port as it stands.
    CPrefProppageComSettings& ComPage() {
        // A new preference sheet is opened on each call. The last sheet is used so that repeated
        // calls see the newest one, and OnSetActive loads the page's choice from the port as it
        // stands.
        view_->OnCommand(kCmdPreferences);
        CPrefProppageComSettings& page = view_->dialogs().Sheets().back()->comSettings;
        page.OnSetActive();
        return page;
    }
    // The page's choices, applied as its Apply button does.
    static void Apply(CPrefProppageComSettings& page) { ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kApply)); }

    // Writes `bytes` as the controller and handles the notifications until
    // the view has read them all.
    void Send(const std::string& bytes) {
        // The target is the earlier total plus the bytes written, embedded NUL bytes included.
        // Host notifications are handled until the view has read exactly that many.
        const std::size_t before = counted_.BytesRead();
        ASSERT_TRUE(pty_.Write(bytes));
        ASSERT_TRUE(host_.RunUntil([&] { return counted_.BytesRead() == before + bytes.size(); }));
    }

    // Declaration order matters: pty_ comes before com2_, which needs its slave path, and port_
    // comes before counted_, which wraps it.
    test::PtyPair pty_;
    test::ComPortVariable com2_{2, pty_.SlavePath()};
    CSerialWnd port_{host_};
    CountingPort counted_{port_};
    test::StandInWindows windows_;
};

// BAUD_RATE_INDEX 8 is read back from the open port as 115200 baud. The page reopened afterwards
// shows the same indices.
TEST_F(SerialViewTest, AnEnabledPortOpensAtStartUpWithTheConfiguredLineSettings) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 1;
        s.BAUD_RATE_INDEX = 8;
        s.STOP_BITS_INDEX = 2;
        s.HAND_SHAKE_INDEX = 1;
    });
    Start();
    EXPECT_TRUE(port_.IsOpen());
    const std::vector<std::string> log = home_.LogLines();
    for (const std::string& failure : {kOpenFailed, kSetupFailed, kHandshakeFailed}) {
        EXPECT_THAT(log, Not(test::LogHas(failure)));
    }
    // Not one message box may be shown on a successful start.
    EXPECT_TRUE(host_.inner.messages.empty());
    EXPECT_EQ(port_.GetBaudRate(), 115200);
    const SerialLineIndices shown = ComPage().choice;
    EXPECT_EQ(shown.port, 1);  // COM2
    EXPECT_EQ(shown.baudRate, 8);
    EXPECT_EQ(shown.stopBits, 2);
    EXPECT_EQ(shown.handshake, 1);

    // DATA_BITS_INDEX and PARITY_INDEX were never configured, yet the saved file holds 3 and 0,
    // read back from the port before it closed.
    Stop();
    EXPECT_FALSE(port_.IsOpen());
    const auto saved = Saved();
    EXPECT_EQ(saved.at("USE_SERIAL_PORT"), "1");
    EXPECT_EQ(saved.at("COM_PORT_INDEX"), "1");
    EXPECT_EQ(saved.at("BAUD_RATE_INDEX"), "8");
    EXPECT_EQ(saved.at("DATA_BITS_INDEX"), "3");
    EXPECT_EQ(saved.at("PARITY_INDEX"), "0");
    EXPECT_EQ(saved.at("STOP_BITS_INDEX"), "2");
    EXPECT_EQ(saved.at("HAND_SHAKE_INDEX"), "1");
    EXPECT_EQ(home_.LogLines().back(), "Terminating program VYR_Player...");
}

// With the port disabled, Setup and SetupHandshaking still run against the closed port and each
// fail once. Opening is never tried, so no open failure is logged.
TEST_F(SerialViewTest, ADisabledPortStaysClosedAndItsSettingsAreSavedAsReadBack) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 0;
        s.COM_PORT_INDEX = 1;
        s.BAUD_RATE_INDEX = 8;
        s.DATA_BITS_INDEX = 0;
        s.PARITY_INDEX = 4;
        s.STOP_BITS_INDEX = 1;
        s.HAND_SHAKE_INDEX = 0;
    });
    Start();
    EXPECT_FALSE(port_.IsOpen());
    const std::vector<std::string> log = home_.LogLines();
    EXPECT_THAT(log, Not(test::LogHas(kOpenFailed)));
    EXPECT_THAT(log, test::LogHas(kSetupFailed, 1));
    EXPECT_THAT(log, test::LogHas(kHandshakeFailed, 1));
    EXPECT_TRUE(host_.inner.messages.empty());
    Stop();
    // The port was never opened in this run: what a closed port reads back.
    const auto saved = Saved();
    EXPECT_EQ(saved.at("USE_SERIAL_PORT"), "0");
    EXPECT_EQ(saved.at("COM_PORT_INDEX"), "-1");
    EXPECT_EQ(saved.at("BAUD_RATE_INDEX"), "2");
    EXPECT_EQ(saved.at("DATA_BITS_INDEX"), "3");
    EXPECT_EQ(saved.at("PARITY_INDEX"), "0");
    EXPECT_EQ(saved.at("STOP_BITS_INDEX"), "0");
    EXPECT_EQ(saved.at("HAND_SHAKE_INDEX"), "2");
}

TEST_F(SerialViewTest, APortThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 2;  // COM3: no such device here
    });
    // COM3 maps to a path that does not exist. The variable stays alive through Start, which is
    // when the view opens the port.
    const test::ComPortVariable nowhere(3, home_.File("no-such-tty"));
    Start();
    EXPECT_FALSE(port_.IsOpen());
    // Exactly one message box, with this text, reports the failed open.
    EXPECT_EQ(host_.inner.messages, std::vector<std::string>{"Unable to open COM-port"});
    const std::vector<std::string> log = home_.LogLines();
    const auto at = std::find(log.begin(), log.end(), "OnInitialUpdate(): Initial values restored.");
    ASSERT_NE(at, log.end());
    // The three failure lines must directly follow the restore line, in this order: open, then
    // Setup, then SetupHandshaking.
    ASSERT_GE(log.end() - at, 4);
    EXPECT_EQ(at[1], kOpenFailed);
    EXPECT_EQ(at[2], kSetupFailed);
    EXPECT_EQ(at[3], kHandshakeFailed);
    Stop();
    // Even though the port never opened, its configured index is written back unchanged.
    EXPECT_EQ(Saved().at("COM_PORT_INDEX"), "2") << "the chosen port is kept";
}

// Each case is sent and fully read before its frames are counted. Commands act as soon as their
// terminator arrives, with no display tick involved.
TEST_F(SerialViewTest, CommandsFromTheLineShowAtOnceAndOthersDoNothing) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 1;
    });
    Start();
    ASSERT_TRUE(port_.IsOpen());
    struct Case {
        std::string bytes;
        int presents;  // frames drawn at once, before any tick
    };
    // Traced cases: "page=2\n" acts, so case and a LF terminator are both accepted. CUE 49, CUE 0,
    // PAGE 13 and PAGE 0 do nothing. In the nine-byte case the NUL, \x01 and \xff bytes are
    // dropped and CUE=7 draws. "CU", "E=" and "8\r" arrive in separate reads and draw only once,
    // at the \r.
    const std::vector<Case> cases = {
        {"CUE=5\r", 1},
        {"page=2\n", 1},
        {"PAGE=2\rCUE=3\r", 2},  // both act
        {"CUE=49\rCUE=0\rPAGE=13\rPAGE=0\r", 0},
        {"CUE5\rGO=3\r", 0},
        {std::string("C\0UE\x01=\xff" "7\r", 9), 1},
        {"CU", 0},
        {"E=", 0},
        {"8\r", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const int before = Presents();
        Send(c.bytes);
        EXPECT_EQ(Presents() - before, c.presents);
    }
    // Timer 1 never started, so every present counted above came straight from the command.
    EXPECT_FALSE(host_.inner.Running(1)) << "no display timer was needed";
}

// The content directory is empty, so the scripts and the live-control file name their files by
// full path.
TEST_F(SerialViewTest, PageAndCueDriveTheLivePanelAndTheCuesScriptRunsAtOnce) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 1;
        s.CONTENT_DIRECTORY_NAME = "";
    });
    Start();
    ASSERT_TRUE(port_.IsOpen());
    const std::string shows = home_.File("shows");
    std::filesystem::create_directory(shows);
    test::WriteFileBytes(shows + "/square.ild", test::SquareIlda(2));
    test::WriteFileBytes(shows + "/idle.cts", "VYR_PLAYER_SCRIPT\r\nES\r\n");
    test::WriteFileBytes(shows + "/cue.cts", "VYR_PLAYER_SCRIPT\r\nRIF 1 " + shows + "/square.ild 1\r\nSCF 1 1.0 JD 1000\r\n");
    test::WriteFileBytes(home_.File("show.clv"), "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n3 " + shows +
                                                     "/idle.cts Idle\r\nPAGE 2\r\n3 " + shows + "/cue.cts Three\r\n");
    view_->files().Open(kCmdOpenClv, home_.File("show.clv"));
    CLiveControl* panel = view_->liveControl();
    ASSERT_NE(panel, nullptr);

    Send("PAGE=2\r");
    // PAGE only changes the panel's page; no track is loaded until a cue is pressed.
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_EQ(view_->tracks().GetTrack(1), nullptr);

    // The cue's script runs before any display tick: its file is in slot 1.
    const int before = Presents();
    Send("CUE=3\r");
    EXPECT_EQ(panel->queButton, 3);
    EXPECT_EQ(host_.inner.title, "Three");
    EXPECT_TRUE(view_->script().playing);
    EXPECT_NE(view_->tracks().GetTrack(1), nullptr);
    EXPECT_GT(Presents(), before);
    // newSelection is back to 0 after the cue. The next display tick therefore does not run the
    // button a second time.
    EXPECT_EQ(panel->newSelection, 0) << "shown at once, not again by the next tick";

    // Out of range: the panel stays as it is.
    Send("PAGE=13\rCUE=49\r");
    EXPECT_EQ(panel->currentPage, 2);
    EXPECT_EQ(panel->queButton, 3);
}

// One page object is kept across several Applies, and its choices are changed either by clicks or
// by setting the choice fields directly.
TEST_F(SerialViewTest, ApplyReopensWithNewSettingsOrClosesWhenDisabled) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 1;
    });
    Start();
    ASSERT_TRUE(port_.IsOpen());

    CPrefProppageComSettings& page = ComPage();
    // Baud button 4 applies as 19200 baud. Handshake button 0 applies as kHandshakeOff.
    ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kBaud1 + 4));
    ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kHandshake1 + 0));
    Apply(page);
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_EQ(port_.GetBaudRate(), 19200);
    EXPECT_EQ(port_.GetHandshaking(), kHandshakeOff);
    const int before = Presents();
    Send("CUE=1\r");
    EXPECT_EQ(Presents() - before, 1);

    // Indices outside their lists: the port opens but refuses the settings.
    page.choice.baudRate = 9;
    Apply(page);
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): COM Setup() failed.", 1));
    EXPECT_THAT(home_, Not(test::LogHas("OnButtonComApply(): COM SetupHandshaking() failed.")));
    page.choice.baudRate = 4;
    // Handshake index 5 is outside its list, so SetupHandshaking now fails and is logged once.
    page.choice.handshake = 5;
    Apply(page);
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): COM SetupHandshaking() failed.", 1));

    // A port that cannot be opened stops Apply at once.
    const test::ComPortVariable nowhere(4, home_.File("no-such-tty"));
    ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kPort1 + 3));
    Apply(page);
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): Unable to open COM-port.", 1));
    // The Setup failure count stays at 1: after the failed open, Apply did not call Setup again.
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): COM Setup() failed.", 1));

    // COM control switched off: the port is closed and stays so.
    ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kPort1 + 1));
    // Choosing port button 1 again, back to COM2, reopens the line before the enabled box is
    // cleared.
    Apply(page);
    ASSERT_TRUE(port_.IsOpen());
    ASSERT_TRUE(page.enabled);
    ASSERT_TRUE(page.OnClick(CPrefProppageComSettings::kEnabled));
    Apply(page);
    EXPECT_FALSE(port_.IsOpen());
    // With COM control disabled the port is closed, and the Setup failure count rises to 2.
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): COM Setup() failed.", 2));
    EXPECT_EQ(ComPage().choice.port, 1) << "the closed port is still COM2";
}

TEST_F(SerialViewTest, AHungUpPortIsLoggedOnceThePlayerGoesOnAndApplyOpensItAgain) {
    Configure([](Settings& s) {
        s.USE_SERIAL_PORT = 1;
        s.COM_PORT_INDEX = 1;
    });
    Start();
    ASSERT_TRUE(port_.IsOpen());
    // Closing the master side while the view holds the slave is what makes the view see the
    // hang-up.
    const std::string gone = "OnSerialMessage(): The COM port hung up; it is no longer read until it is opened again.";
    // The controller sends a last command and hangs up.
    ASSERT_TRUE(pty_.Write("CUE=2\r"));
    pty_.CloseMaster();
    // After the hang-up line appears, RunPending handles whatever notifications remain. The line
    // must still be counted only once after that.
    ASSERT_TRUE(host_.RunUntil([&] { return test::LineCount(home_.LogLines(), gone) == 1; }));
    host_.RunPending();
    EXPECT_THAT(home_, test::LogHas(gone, 1));
    EXPECT_THAT(home_, Not(test::LogHas("An internal error occurred.")));
    // Playback and the display timer keep working on a port that has hung up.
    view_->OnDisplayPlay();
    view_->OnTimer(1);
    EXPECT_TRUE(host_.inner.Running(1));

    // A new line on the same device name: Apply takes it.
    test::PtyPair again;
    ASSERT_TRUE(again.Ok());
    const test::ComPortVariable com2(2, again.SlavePath());
    Apply(ComPage());
    ASSERT_TRUE(port_.IsOpen());
    const int before = Presents();
    ASSERT_TRUE(again.Write("PAGE=4\r"));
    ASSERT_TRUE(host_.RunUntil([&] { return Presents() > before; }));
}

}  // namespace
}  // namespace vyr
