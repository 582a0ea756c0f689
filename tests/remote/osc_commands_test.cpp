// The OSC address space of the player, the splitting of packets and bundles,
// the log's rate limit and the status messages.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "remote/osc_commands.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Numbers are stored as double whatever the tag, so 'i' holds an exact integer; 'T' carries 1.0 as
// true.
OscArgument I(int v) { return OscArgument{'i', static_cast<double>(v), {}}; }
OscArgument F(double v) { return OscArgument{'f', v, {}}; }
OscArgument S(const std::string& s) { return OscArgument{'s', 0.0, s}; }
OscArgument T() { return OscArgument{'T', 1.0, {}}; }

// The expected result for one message. Depending on the action, first and second hold the page and
// cue or the command, and on holds the blackout state. Zero, false and the empty error are what a
// parse leaves unused.
struct CommandCase {
    const char* name;
    OscMessage message;
    OscAction action;
    int first = 0;
    int second = 0;
    bool on = false;
    const char* error = "";
};

// Numbers are accepted as int or as an integral float (2.5 is rejected), and a float 0 is a
// release that does nothing. Pages run from 1 to 12 and cues from 1 to 48. A command above 65535
// is out of range, while 1e12 counts as wrong arguments. In the log, control bytes in an address
// show as '.'.
TEST(OscCommands, AddressesAndArguments) {
    const std::vector<CommandCase> cases = {
        {"page int", {"/vyr/page", {I(3)}}, OscAction::kPage, 3},
        {"page float", {"/vyr/page", {F(12.0)}}, OscAction::kPage, 12},
        {"page release", {"/vyr/page", {F(0.0)}}, OscAction::kNothing},
        {"page 13", {"/vyr/page", {I(13)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Number out of range for /vyr/page"},
        {"page -1", {"/vyr/page", {I(-1)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Number out of range for /vyr/page"},
        {"page fraction", {"/vyr/page", {F(2.5)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/page"},
        {"page string", {"/vyr/page", {S("2")}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/page"},
        {"page none", {"/vyr/page", {}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/page"},
        {"page two", {"/vyr/page", {I(1), I(2)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/page"},
        {"cue", {"/vyr/cue", {I(48)}}, OscAction::kCue, 48},
        {"cue 49", {"/vyr/cue", {I(49)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Number out of range for /vyr/cue"},
        {"cue release", {"/vyr/cue", {F(0.0)}}, OscAction::kNothing},
        {"page and cue", {"/vyr/cue", {I(12), F(48.0)}}, OscAction::kPageCue, 12, 48},
        {"page and cue release", {"/vyr/cue", {I(2), F(0.0)}}, OscAction::kNothing},
        {"page 13 and cue", {"/vyr/cue", {I(13), I(1)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Number out of range for /vyr/cue"},
        {"cue three", {"/vyr/cue", {I(1), I(2), I(3)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/cue"},
        {"command", {"/vyr/command", {I(30001)}}, OscAction::kCommand, 30001},
        {"command huge", {"/vyr/command", {F(1e12)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/command"},
        {"command 65536", {"/vyr/command", {I(65536)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Number out of range for /vyr/command"},
        {"play", {"/vyr/play", {}}, OscAction::kPlay},
        {"play press", {"/vyr/play", {F(1.0)}}, OscAction::kPlay},
        {"play release", {"/vyr/play", {F(0.0)}}, OscAction::kNothing},
        {"play string", {"/vyr/play", {S("go")}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/play"},
        {"pause", {"/vyr/pause", {I(1)}}, OscAction::kPause},
        {"rewind", {"/vyr/rewind", {}}, OscAction::kRewind},
        {"blackout on", {"/vyr/blackout", {F(1.0)}}, OscAction::kBlackout, 0, 0, true},
        {"blackout off", {"/vyr/blackout", {I(0)}}, OscAction::kBlackout, 0, 0, false},
        {"blackout true", {"/vyr/blackout", {T()}}, OscAction::kBlackout, 0, 0, true},
        {"blackout none", {"/vyr/blackout", {}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Wrong arguments for /vyr/blackout"},
        {"subscribe", {"/vyr/subscribe", {}}, OscAction::kSubscribe},
        {"unsubscribe", {"/vyr/unsubscribe", {}}, OscAction::kUnsubscribe},
        {"unknown", {"/vyr/pages", {I(1)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Unknown address /vyr/pages"},
        {"other space", {"/foo/page", {I(1)}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Unknown address /foo/page"},
        {"control bytes", {std::string("/a\x01\n", 4), {}}, OscAction::kInvalid, 0, 0, false, "OnOscMessage(): Unknown address /a.."},
    };
    // Every field is compared, including those the action leaves unused, so a stray value in any
    // of them fails.
    for (const CommandCase& c : cases) {
        const OscCommand command = ParseOscCommand(c.message);
        EXPECT_EQ(command.action, c.action) << c.name;
        EXPECT_EQ(command.first, c.first) << c.name;
        EXPECT_EQ(command.second, c.second) << c.name;
        EXPECT_EQ(command.on, c.on) << c.name;
        EXPECT_EQ(command.error, c.error) << c.name;
    }
}

// The address is 5001 characters long; the error keeps its fixed prefix plus only 64 characters of
// the address.
TEST(OscCommands, ALongUnknownAddressIsCutInTheLog) {
    const OscCommand command = ParseOscCommand(OscMessage{"/" + std::string(5000, 'x'), {}});
    EXPECT_EQ(command.error.size(), std::string("OnOscMessage(): Unknown address ").size() + 64);
}

// Callers pass strings built with an explicit length, so that embedded NULs reach the bytes.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Prefixes a 32-bit big-endian size. Only its low two bytes are set, so contents must stay under
// 65536 bytes; a 16-byte message gets 0, 0, 0, 16.
std::vector<std::uint8_t> Element(const std::vector<std::uint8_t>& content) {
    std::vector<std::uint8_t> out = {0, 0, static_cast<std::uint8_t>(content.size() >> 8),
                                     static_cast<std::uint8_t>(content.size() & 0xFF)};
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// The 16-byte header is "#bundle", a NUL and an 8-byte time tag whose last byte is 1. The elements
// follow the header.
std::vector<std::uint8_t> Bundle(const std::vector<std::vector<std::uint8_t>>& elements) {
    std::vector<std::uint8_t> out = Bytes(std::string("#bundle\0\0\0\0\0\0\0\0\1", 16));
    for (const auto& e : elements) {
        const auto wrapped = Element(e);
        out.insert(out.end(), wrapped.begin(), wrapped.end());
    }
    return out;
}

// Each message is 16 bytes: the address padded with NULs to 12, then "," padded to 4. "/vyr/play"
// is 9 bytes plus 3 NULs, and "/vyr/pause" is 10 bytes plus 2.
TEST(OscCommands, PacketsSplitIntoTheirMessagesInOrder) {
    const auto a = Bytes(std::string("/vyr/play\0\0\0,\0\0\0", 16));
    const auto b = Bytes(std::string("/vyr/pause\0\0,\0\0\0", 16));
    std::vector<OscSpan> spans;
    ASSERT_TRUE(SplitOscPacket(a.data(), a.size(), spans));
    ASSERT_EQ(spans.size(), 1u);
    // The span points into the caller's buffer, so the buffer must outlive the spans.
    EXPECT_EQ(spans[0].data, a.data());

    // Nested bundles flatten depth first, keeping their order: a, b, a, b.
    const auto nested = Bundle({a, Bundle({b, a}), b});
    spans.clear();
    ASSERT_TRUE(SplitOscPacket(nested.data(), nested.size(), spans));
    ASSERT_EQ(spans.size(), 4u);
    const std::vector<char> firstBytes = {'/', '/', '/', '/'};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spans[0].data), 9), "/vyr/play");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spans[1].data), 10), "/vyr/pause");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spans[2].data), 9), "/vyr/play");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spans[3].data), 10), "/vyr/pause");

    // Not well formed: nothing is taken.
    std::vector<std::uint8_t> overrun = Bundle({a});
    // Index 19 is the low size byte of the first element, after the 16-byte header and three zero
    // size bytes; 200 exceeds the 16 bytes that follow.
    overrun[19] = 200;  // the element claims more than the bundle holds
    std::vector<std::uint8_t> deep = a;
    // kMaxBundleDepth + 1 wrappings go one level too deep.
    for (int i = 0; i <= kMaxBundleDepth; ++i) deep = Bundle({deep});
    // In order: an empty packet, a message of 3 bytes, an address without the leading '/', a
    // header shorter than 16 bytes, the overrun, the over-deep nesting, and a bad message inside a
    // bundle. In each case the whole packet is refused, leaving no partial spans.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        Bytes("/ab"),
        Bytes(std::string("vyr/play\0\0\0\0", 12)),
        Bytes(std::string("#bundle\0\0\0\0\0", 12)),
        overrun,
        deep,
        Bundle({Bytes("/ab")}),
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        spans.clear();
        EXPECT_FALSE(SplitOscPacket(bad[i].data(), bad[i].size(), spans)) << i;
        EXPECT_TRUE(spans.empty()) << i;
    }
    // An empty bundle is well formed and holds nothing.
    const auto empty = Bundle({});
    // spans is still empty after the loop's last clear, so any span here would come from the empty
    // bundle.
    EXPECT_TRUE(SplitOscPacket(empty.data(), empty.size(), spans));
    EXPECT_TRUE(spans.empty());
}

TEST(OscCommands, TheLogIsRateLimitedAndSaysHowMuchWasHeldBack) {
    test::TempHome home;
    LogRateLimit limit(3, std::chrono::milliseconds(1000));
    const auto t0 = LogRateLimit::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 100; ++i) limit.Write("line " + std::to_string(i), t0 + std::chrono::milliseconds(i));
    limit.Write("later", t0 + std::chrono::milliseconds(1500));
    EXPECT_EQ(home.LogLines(), (std::vector<std::string>{"line 0", "line 1", "line 2",
                                                         "OnOscMessage(): 97 further messages were not logged.",
                                                         "later"}));
    EXPECT_EQ(limit.Suppressed(), 97u);
}

// Against a default status, page, cue and playing have changed, giving three messages; the last
// field, false, has not. With the third argument true, all four are sent. The cue message carries
// both the number and the name.
TEST(OscCommands, StatusMessagesForWhatChanged) {
    OscStatus before;
    OscStatus now{2, 5, "Five", true, false};
    auto addresses = [](const std::vector<OscMessage>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.address);
        return out;
    };
    EXPECT_EQ(addresses(OscStatusMessages(before, now, false)),
              (std::vector<std::string>{"/vyr/status/page", "/vyr/status/cue", "/vyr/status/playing"}));
    EXPECT_TRUE(OscStatusMessages(now, now, false).empty());
    const auto all = OscStatusMessages(now, now, true);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].arguments[0].number, 5.0);
    EXPECT_EQ(all[1].arguments[1].text, "Five");
    EXPECT_EQ(all[3].arguments[0].number, 0.0);
}

// The form is host:port, with an IPv6 host in brackets that are stripped. The port must lie
// between 1 and 65535 and be all digits. A missing or empty host is refused.
TEST(OscCommands, FeedbackEndpoints) {
    OscEndpoint e;
    ASSERT_TRUE(ParseOscEndpoint("127.0.0.1:9001", e));
    EXPECT_EQ(e, (OscEndpoint{"127.0.0.1", 9001}));
    ASSERT_TRUE(ParseOscEndpoint("[::1]:8000", e));
    EXPECT_EQ(e, (OscEndpoint{"::1", 8000}));
    for (const char* bad : {"", "127.0.0.1", ":9000", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:9x", "[]:1"}) {
        EXPECT_FALSE(ParseOscEndpoint(bad, e)) << bad;
    }
}

}  // namespace
}  // namespace vyr
