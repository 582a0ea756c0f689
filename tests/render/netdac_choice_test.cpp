#include "render/netdac_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace vyr {
namespace {

using Kind = OutputChoice::Kind;

TEST(OutputChoice, ParsesEveryFormOfTheKey) {
    struct Case {
        const char* text;
        Kind kind;
        const char* host;
        int port;
        int service;
        const char* written;
    };
    const Case cases[] = {
        {"", Kind::kRiya, "", 0, 0, "riya"},
        {"riya", Kind::kRiya, "", 0, 0, "riya"},
        {"none", Kind::kNone, "", 0, 0, "none"},
        {"etherdream:127.0.0.1", Kind::kEtherDream, "127.0.0.1", 7765, 0, "etherdream:127.0.0.1:7765"},
        {"etherdream:127.0.0.1:40000", Kind::kEtherDream, "127.0.0.1", 40000, 0, "etherdream:127.0.0.1:40000"},
        {"etherdream:localhost", Kind::kEtherDream, "localhost", 7765, 0, "etherdream:localhost:7765"},
        {"etherdream:[::1]:7000", Kind::kEtherDream, "::1", 7000, 0, "etherdream:[::1]:7000"},
        {"etherdream:[::1]", Kind::kEtherDream, "::1", 7765, 0, "etherdream:[::1]:7765"},
        {"idn:127.0.0.1", Kind::kIdn, "127.0.0.1", 7255, 0, "idn:127.0.0.1:7255"},
        {"idn:127.0.0.1:9000/3", Kind::kIdn, "127.0.0.1", 9000, 3, "idn:127.0.0.1:9000/3"},
        {"idn:[::1]/2", Kind::kIdn, "::1", 7255, 2, "idn:[::1]:7255/2"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<OutputChoice> choice = ParseOutputChoice(c.text, error);
        ASSERT_TRUE(choice) << c.text << ": " << error;
        EXPECT_EQ(choice->kind, c.kind) << c.text;
        EXPECT_EQ(choice->endpoint.host, c.host) << c.text;
        if (choice->IsNetwork()) {
            EXPECT_EQ(choice->endpoint.port, c.port) << c.text;
        }
        EXPECT_EQ(choice->idnService, c.service) << c.text;
        EXPECT_EQ(choice->Text(), c.written) << c.text;
    }
}

TEST(OutputChoice, RefusesWhatItCannotUseWithAReason) {
    for (const char* text : {"RIYA", "etherdream", "etherdream:", "etherdream::7765", "etherdream:host:",
                             "etherdream:host:0", "etherdream:host:65536", "etherdream:host:12ab", "etherdream:::1",
                             "etherdream:[::1", "etherdream:[::1]7765", "idn:host/0", "idn:host/256", "idn:host/x",
                             "laserdock:1"}) {
        std::string error;
        EXPECT_FALSE(ParseOutputChoice(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(OutputChoice, SameDacMeansSameKindAddressAndPort) {
    std::string error;
    const OutputChoice a = *ParseOutputChoice("etherdream:127.0.0.1", error);
    EXPECT_TRUE(a.SameDac(*ParseOutputChoice("etherdream:127.0.0.1:7765", error)));
    EXPECT_FALSE(a.SameDac(*ParseOutputChoice("etherdream:127.0.0.1:7766", error)));
    EXPECT_FALSE(a.SameDac(*ParseOutputChoice("idn:127.0.0.1:7765", error)));
    // Slots without a network DAC never clash.
    EXPECT_FALSE(ParseOutputChoice("none", error)->SameDac(*ParseOutputChoice("none", error)));
}

}  // namespace
}  // namespace vyr
