// The real player binary, headless in real time, listening to a DMX universe
// of an olad the test runs itself (its own configuration folder with every
// plugin disabled, no web server, its RPC port a free one on the loopback
// address). A console is played by OLA's streaming client, resending its
// frame as consoles do; the simulated DAC shows what the laser got.

#include <gtest/gtest.h>

#include <ola/DmxBuffer.h>
#include <ola/client/StreamingClient.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_player.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/player_process.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

int Brightest(const test::RiyaCall& frame) {
    int most = 0;
    for (const auto& p : frame.points) most = std::max({most, p[2], p[3], p[4]});
    return most;
}

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// olad as the test runs it: as the olad user (it refuses root), with a
// configuration folder of the test's own in which every plugin is disabled,
// so that nothing is opened on the machine's network interfaces.
class OladProcess {
public:
    explicit OladProcess(int rpcPort) : port_(rpcPort) {
        char pattern[] = "/tmp/vyr-olad-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        dir_ = pattern;
        for (const char* plugin : {"artnet", "dummy", "e131", "espnet", "ftdidmx", "gpio", "karate", "kinet",
                                   "milinst", "opendmx", "openpixelcontrol", "osc", "pathport", "renard", "sandnet",
                                   "shownet", "spi", "stageprofi", "uartdmx", "usbdmx", "usbserial", "usbpro",
                                   "dmx4linux", "nanoleaf"}) {
            test::WriteFileBytes(dir_ + "/ola-" + plugin + ".conf", "enabled = false\n");
        }
        ready_ = std::system(("chown -R olad '" + dir_ + "' && chmod 755 '" + dir_ + "'").c_str()) == 0;
    }
    ~OladProcess() {
        process_.Stop();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    static bool Available() {
        return ::geteuid() == 0 && std::system("command -v olad >/dev/null 2>&1 && id olad >/dev/null 2>&1 && "
                                               "command -v runuser >/dev/null 2>&1") == 0;
    }
    bool Start() {
        return ready_ && process_.Start("runuser -u olad -- olad --config-dir '" + dir_ +
                                        "' --no-http --no-register-with-dns-sd --log-level 1 --rpc-port " +
                                        std::to_string(port_) + " >/dev/null 2>&1");
    }
    int Stop() { return process_.Stop(); }
    bool Running() { return process_.Running(); }
    const std::string& Dir() const { return dir_; }

private:
    int port_;
    std::string dir_;
    bool ready_ = false;
    test::PlayerProcess process_;
};

class DmxHeadless : public test::HeadlessPlayerTest {
protected:
    void SetUp() override {
        HeadlessPlayerTest::SetUp();
        if (IsSkipped()) return;
        if (!OladProcess::Available()) GTEST_SKIP() << "olad, the olad user or root rights missing";
        rpcPort_ = test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_GT(rpcPort_, 0);
        olad_ = std::make_unique<OladProcess>(rpcPort_);
    }
    void TearDown() override {
        player_.Stop();
        olad_.reset();
    }

    bool OladAnswers() {
        ola::client::StreamingClient::Options options;
        options.auto_start = false;
        options.server_port = static_cast<std::uint16_t>(rpcPort_);
        for (int i = 0; i < 500; ++i) {
            ola::client::StreamingClient probe(options);
            if (probe.Setup()) {
                probe.Stop();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A console: the frame (channels from 1) resent every 25 ms until `done`.
    bool Console(const std::vector<std::uint8_t>& channels, const std::function<bool()>& done) {
        ola::client::StreamingClient::Options options;
        options.auto_start = false;
        options.server_port = static_cast<std::uint16_t>(rpcPort_);
        ola::client::StreamingClient client(options);
        if (!client.Setup()) return false;
        ola::DmxBuffer buffer;
        buffer.Set(channels.data(), static_cast<unsigned int>(channels.size()));
        bool reached = false;
        for (int i = 0; i < 400 && !reached && player_.Running(); ++i) {
            client.SendDmx(1, buffer);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            reached = done();
        }
        client.Stop();
        return reached;
    }

    int rpcPort_ = 0;
    std::unique_ptr<OladProcess> olad_;
};

TEST_F(DmxHeadless, AConsoleDrivesCueDimmerAndEnableAndThePlayerOutlivesOlad) {
    ASSERT_TRUE(olad_->Start());
    ASSERT_TRUE(OladAnswers());
    // olad listens on the loopback address only, and runs no plugin.
    const std::string listening = CommandOutput("ss -Hltunp | grep '\"olad\"'");
    std::istringstream sockets(listening);
    int count = 0;
    for (std::string line; std::getline(sockets, line); ++count) {
        std::istringstream fields(line);
        std::string netid, state, receiveQueue, sendQueue, local;
        fields >> netid >> state >> receiveQueue >> sendQueue >> local;
        EXPECT_EQ(local, "127.0.0.1:" + std::to_string(rpcPort_)) << line;
    }
    EXPECT_EQ(count, 1) << listening;
    for (const auto& entry : std::filesystem::directory_iterator(olad_->Dir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ola-", 0) != 0 || name == "ola-universe.conf" || name == "ola-server.conf" ||
            name == "ola-port.conf") {
            continue;
        }
        EXPECT_NE(test::ReadFileBytes(entry.path().string()).find("enabled = false"), std::string::npos) << name;
    }

    WriteCueShow();

    ASSERT_TRUE(Launch("--realtime --dmx-universe 1 '" + HomeFile("show.clv") + "'",
                       "VYR_OLA_RPC_PORT=" + std::to_string(rpcPort_)));
    const std::string receiving = "OnDmxState(): Receiving DMX universe 1 from olad.";
    ASSERT_TRUE(WaitFor([&] { return test::LineCount(Log(), receiving) == 1; }))
        << test::ReadFileBytes(temp_.File("stderr.txt"));

    auto lastBrightest = [&](int level) {
        const auto frames = Frames();
        return !frames.empty() && Brightest(frames.back()) == level;
    };
    // Page 2, cue 3: the square plays at full brightness.
    ASSERT_TRUE(Console({2, 3, 255, 255, 128}, [&] { return lastBrightest(255); }));
    // The master dimmer at half.
    ASSERT_TRUE(Console({2, 3, 128, 255, 128}, [&] { return lastBrightest(128); }));
    // Laser enable off: dark; on again: lit, still dimmed.
    ASSERT_TRUE(Console({2, 3, 128, 0, 128}, [&] { return lastBrightest(0); }));
    ASSERT_TRUE(Console({2, 3, 128, 255, 128}, [&] { return lastBrightest(128); }));

    // olad goes away mid-show: logged once, the show goes on.
    olad_->Stop();
    ASSERT_FALSE(olad_->Running());
    const std::string lost =
        "OnDmxState(): Lost the connection to olad; the show goes on and the player reconnects when it returns.";
    ASSERT_TRUE(WaitFor([&] { return test::LineCount(Log(), lost) == 1; }));
    const std::size_t framesAtLoss = Frames().size();
    ASSERT_TRUE(WaitFor([&] { return Frames().size() >= framesAtLoss + 5; }));
    EXPECT_TRUE(lastBrightest(128));

    // It comes back: the player registers again and follows the console.
    ASSERT_TRUE(olad_->Start());
    ASSERT_TRUE(OladAnswers());
    ASSERT_TRUE(WaitFor([&] { return test::LineCount(Log(), receiving) == 2; }));
    ASSERT_TRUE(Console({2, 3, 255, 255, 128}, [&] { return lastBrightest(255); }));
    EXPECT_THAT(Log(), test::LogHas(lost, 1));

    ASSERT_EQ(player_.Stop(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));
    EXPECT_EQ(Log().back(), "Terminating program VYR_Player...");
}

#endif

}  // namespace
}  // namespace vyr
