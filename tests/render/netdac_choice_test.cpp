/*
 * Checks how output keys and discovery lists are parsed. ParseOutputChoice turns a key into a
 * kind, a host, a port and an IDN service, or refuses it and puts a reason in the error string.
 * Text writes a choice back in a normal form with the default port filled in, and SameDac compares
 * two choices. ParseDiscoverySetup turns a comma-separated list into EtherDream listen endpoints
 * and IDN scan endpoints, and gives defaults for an empty list.
 */
#include "render/netdac_choice.h"
#include "render/netdac_discovery.h"

#include <gtest/gtest.h>

#include <string>

namespace vyr {
namespace {

using Kind = OutputChoice::Kind;

TEST(OutputChoice, ParsesEveryFormOfTheKey) {
    // One row per key: what it parses to and the text that Text() gives back.
    struct Case {
        const char* text;
        Kind kind;
        const char* host;
        int port;
        int service;
        const char* written;
    };
    // An empty key means riya. ABCdef, six letters, parses with an empty host and is written in
    // lower case without a port, while the seven-letter abcdefa is taken as a host. EtherDream
    // defaults to port 7765 and IDN to 7255 with service 0; IPv6 hosts go in brackets.
    const Case cases[] = {
        {"", Kind::kRiya, "", 0, 0, "riya"},
        {"riya", Kind::kRiya, "", 0, 0, "riya"},
        {"none", Kind::kNone, "", 0, 0, "none"},
        {"etherdream:127.0.0.1", Kind::kEtherDream, "127.0.0.1", 7765, 0, "etherdream:127.0.0.1:7765"},
        {"etherdream:ABCdef", Kind::kEtherDream, "", 7765, 0, "etherdream:abcdef"},
        {"etherdream:abcdefa", Kind::kEtherDream, "abcdefa", 7765, 0, "etherdream:abcdefa:7765"},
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
        // Ports are compared only for network kinds; riya and none have no port to check.
        if (choice->IsNetwork()) {
            EXPECT_EQ(choice->endpoint.port, c.port) << c.text;
        }
        EXPECT_EQ(choice->idnService, c.service) << c.text;
        EXPECT_EQ(choice->Text(), c.written) << c.text;
    }
}

TEST(OutputChoice, RefusesWhatItCannotUseWithAReason) {
    // Refused: an upper-case kind, an empty host, ports 0, 65536 or ones with letters, unbracketed
    // or unclosed IPv6, services 0, 256 and x, and an unknown kind.
    for (const char* text : {"RIYA", "etherdream", "etherdream:", "etherdream::7765", "etherdream:host:",
                             "etherdream:host:0", "etherdream:host:65536", "etherdream:host:12ab", "etherdream:::1",
                             "etherdream:[::1", "etherdream:[::1]7765", "idn:host/0", "idn:host/256", "idn:host/x",
                             "laserdock:1"}) {
        std::string error;
        EXPECT_FALSE(ParseOutputChoice(text, error)) << text;
        // Every refusal comes with a reason.
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(OutputChoice, SameDacMeansSameKindAddressAndPort) {
    std::string error;
    const OutputChoice a = *ParseOutputChoice("etherdream:127.0.0.1", error);
    // Writing the default port 7765 gives the same DAC as leaving it out.
    EXPECT_TRUE(a.SameDac(*ParseOutputChoice("etherdream:127.0.0.1:7765", error)));
    EXPECT_FALSE(a.SameDac(*ParseOutputChoice("etherdream:127.0.0.1:7766", error)));
    // Same address and port but a different kind: not the same DAC.
    EXPECT_FALSE(a.SameDac(*ParseOutputChoice("idn:127.0.0.1:7765", error)));
    // By ID: the same ID is the same DAC, whatever the case it was written in.
    EXPECT_TRUE(ParseOutputChoice("etherdream:a1b2c3", error)->SameDac(*ParseOutputChoice("etherdream:A1B2C3", error)));
    EXPECT_FALSE(ParseOutputChoice("etherdream:a1b2c3", error)->SameDac(*ParseOutputChoice("etherdream:a1b2c4", error)));
    // Slots without a network DAC never clash.
    EXPECT_FALSE(ParseOutputChoice("none", error)->SameDac(*ParseOutputChoice("none", error)));
}

TEST(DiscoverySetup, DefaultsAndEntries) {
    std::string error;
    // An empty list gives one entry of each kind: listening on all IPv4 addresses at 7654, and
    // scanning the IPv4 broadcast address at 7255.
    const std::optional<DiscoverySetup> defaults = ParseDiscoverySetup("", error);
    ASSERT_TRUE(defaults);
    ASSERT_EQ(defaults->etherDreamListen.size(), 1u);
    EXPECT_EQ(defaults->etherDreamListen[0].host, "0.0.0.0");
    EXPECT_EQ(defaults->etherDreamListen[0].port, 7654);
    ASSERT_EQ(defaults->idnScan.size(), 1u);
    EXPECT_EQ(defaults->idnScan[0].host, "255.255.255.255");
    EXPECT_EQ(defaults->idnScan[0].port, 7255);

    const std::optional<DiscoverySetup> given =
        ParseDiscoverySetup("etherdream:127.0.0.1,idn:127.0.0.1:9000,etherdream:[::1]:5000,idn:[::1]", error);
    ASSERT_TRUE(given) << error;
    ASSERT_EQ(given->etherDreamListen.size(), 2u);
    EXPECT_EQ(given->etherDreamListen[0].port, 7654) << "the broadcast port, not the stream port";
    EXPECT_EQ(given->etherDreamListen[1].host, "::1");
    EXPECT_EQ(given->etherDreamListen[1].port, 5000);
    ASSERT_EQ(given->idnScan.size(), 2u);
    EXPECT_EQ(given->idnScan[0].port, 9000);
    EXPECT_EQ(given->idnScan[1].port, 7255);

    // Only network entries with a host are accepted. riya, none, an empty host, port 0, a trailing
    // comma, a bare word and a DAC ID are all refused.
    for (const char* bad : {"riya", "none", "etherdream:", "idn:host:0", "etherdream:host,", "lan0", "etherdream:abcdef"}) {
        EXPECT_FALSE(ParseDiscoverySetup(bad, error)) << bad;
    }
}

}  // namespace
}  // namespace vyr
