/*
 * Finds network DACs over a set time. Ether Dreams are found by listening for their status
 * broadcasts. IDN units are found by sending scan requests and then one service map request per
 * newly seen unit. ParseDiscoverySetup turns DAC_DISCOVERY into the listen and scan endpoints by
 * reusing the output-choice parser. DiscoverDacs gathers replies in a map keyed by kind and
 * address, so a unit heard many times is listed once, and the helpers reduce status fields to the
 * state words FoundDac::Line prints.
 */
#include "render/netdac_discovery.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "render/etherdream_protocol.h"
#include "render/idn_protocol.h"
#include "render/netdac_choice.h"

namespace vyr {

namespace {

using Clock = std::chrono::steady_clock;

// For example, bytes {0x06, 0x12, 0xab} give "12ab"; an empty or one-byte ID gives an empty
// string.
std::string HexId(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char two[3];
    // The first byte is the ID's category; the rest is the ID itself.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

std::string EtherDreamState(const etherdream::Status& s) {
    // The e-stop check comes first, so it wins over any playback state.
    if (s.lightEngineState == etherdream::kLightEmergencyStop) return "e-stop";
    switch (s.playbackState) {
        case etherdream::kPrepared: return "prepared";
        case etherdream::kPlaying: return "playing";
        default: return "idle";
    }
}

std::string IdnState(std::uint8_t status) {
    // The first set bit in this order names the state; a unit with none of them set but without
    // the realtime bit reports "no realtime streaming".
    if ((status & idn::kStatusMalfunction) != 0) return "malfunction";
    if ((status & idn::kStatusOffline) != 0) return "offline";
    if ((status & idn::kStatusExcluded) != 0) return "excluded";
    if ((status & idn::kStatusOccupied) != 0) return "occupied";
    if ((status & idn::kStatusRealtime) == 0) return "no realtime streaming";
    return "ready";
}

std::string AddressText(const NetEndpoint& e) {
    // Brackets an IPv6 host as OutputChoice::Text does, so ChoiceTextOf yields text that
    // ParseOutputChoice reads back.
    const bool v6 = e.host.find(':') != std::string::npos;
    return (v6 ? "[" + e.host + "]" : e.host) + ":" + std::to_string(e.port);
}

}  // namespace

std::optional<DiscoverySetup> ParseDiscoverySetup(std::string_view text, std::string& error) {
    DiscoverySetup setup;
    if (text.empty()) {
        // The defaults listen on every IPv4 interface and scan by IPv4 broadcast.
        setup.etherDreamListen.push_back(NetEndpoint{"0.0.0.0", etherdream::kBroadcastPort});
        setup.idnScan.push_back(NetEndpoint{"255.255.255.255", idn::kPort});
        return setup;
    }
    std::size_t start = 0;
    // Using "<=" lets a trailing comma yield a final empty entry. An empty entry parses as riya
    // and is then refused, as is an empty entry between two commas.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string_view entry =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // The entries read as output choices do, with the discovery ports as defaults.
        std::string why;
        std::optional<OutputChoice> choice = ParseOutputChoice(entry, why);
        // The ID form is refused because discovery needs an address to listen or scan on.
        if (!choice || !choice->IsNetwork() || !choice->unitId.empty()) {
            error = "\"" + std::string(entry) + "\": expected etherdream:ADDRESS[:PORT] or idn:ADDRESS[:PORT]";
            return std::nullopt;
        }
        const bool portGiven = entry.rfind(':') > entry.find(':') && entry.back() != ']';
        if (choice->kind == OutputChoice::Kind::kEtherDream) {
            if (!portGiven) choice->endpoint.port = etherdream::kBroadcastPort;
            setup.etherDreamListen.push_back(choice->endpoint);
        } else {
            setup.idnScan.push_back(choice->endpoint);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return setup;
}

std::string FoundDac::Line() const {
    auto number = [](std::uint32_t v) { return v == 0 ? std::string("-") : std::to_string(v); };
    return kind + "  " + (id.empty() ? "-" : id) + "  " + (name.empty() ? "-" : name) + "  " + ChoiceTextOf(*this) +
           "  buffer " + number(bufferCapacity) + "  max " + number(maxPointRate) +
           " pps  " + state;
}

std::string ChoiceTextOf(const FoundDac& dac) { return dac.kind + ":" + AddressText(dac.address); }

std::vector<FoundDac> DiscoverDacs(DacNetwork& network, const DiscoverySetup& setup,
                                   std::chrono::milliseconds duration, const std::atomic<bool>* cancel) {
    std::map<std::string, FoundDac> found;
    std::vector<std::unique_ptr<DatagramSocket>> listeners;
    std::string error;
    // A listener that fails to open is skipped; `error` is overwritten each time and never
    // reported.
    for (const NetEndpoint& listen : setup.etherDreamListen) {
        if (auto socket = network.OpenDatagram(listen, error)) listeners.push_back(std::move(socket));
    }
    std::unique_ptr<DatagramSocket> scanner;
    if (!setup.idnScan.empty()) {
        // The first scan address alone picks the family: an IPv6 first entry opens one IPv6
        // socket, bound to an any port, for all scans.
        const bool v6 = setup.idnScan.front().host.find(':') != std::string::npos;
        scanner = network.OpenDatagram(NetEndpoint{v6 ? "::" : "0.0.0.0", 0}, error);
    }
    std::uint16_t sequence = 0;
    // Each request takes the next sequence number, wrapping after 65535. Both call sites run only
    // when `scanner` exists.
    auto request = [&](std::uint8_t command, const NetEndpoint& to) {
        std::vector<std::uint8_t> packet;
        idn::EncodePacketHeader(idn::PacketHeader{command, 0, sequence++}, packet);
        scanner->SendTo(packet.data(), packet.size(), to);
    };

    const auto deadline = Clock::now() + duration;
    // Starting at now makes the first pass scan at once; later passes scan every 500 ms.
    auto nextScan = Clock::now();
    std::uint8_t bytes[idn::kMaxDatagram];
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_relaxed); };
    while (Clock::now() < deadline && !cancelled()) {
        // Nothing to listen on or scan with: waiting would only spin.
        if (listeners.empty() && scanner == nullptr) break;
        if (scanner != nullptr && Clock::now() >= nextScan) {
            for (const NetEndpoint& to : setup.idnScan) request(idn::kScanRequest, to);
            nextScan = Clock::now() + std::chrono::milliseconds(500);
        }
        std::size_t size = 0;
        NetEndpoint from;
        for (auto& listener : listeners) {
            // A receive that waits up to 5 ms with nothing arriving ends the drain. These waits
            // pace the loop, and datagrams that do not decode are skipped.
            while (listener->ReceiveFrom(bytes, sizeof bytes, size, from, std::chrono::milliseconds(5)) ==
                   NetResult::kOk) {
                const std::optional<etherdream::Broadcast> b = etherdream::DecodeBroadcast(std::span(bytes, size));
                if (!b) continue;
                FoundDac dac;
                dac.kind = "etherdream";
                dac.id = etherdream::UnitId(b->mac).data();
                dac.name = "hardware " + std::to_string(b->hardwareRevision) + " software " +
                           std::to_string(b->softwareRevision);
                // The reported address is the sender's host with the stream port, not the
                // broadcast's source port, because that is what an output key names.
                dac.address = NetEndpoint{from.host, etherdream::kStreamPort};
                dac.bufferCapacity = b->bufferCapacity;
                dac.maxPointRate = b->maxPointRate;
                dac.state = EtherDreamState(b->status);
                // Keying by host alone lets each later broadcast from that host replace the entry
                // with fresh state.
                found["etherdream " + from.host] = dac;
            }
        }
        if (scanner == nullptr) continue;
        while (scanner->ReceiveFrom(bytes, sizeof bytes, size, from, std::chrono::milliseconds(5)) == NetResult::kOk) {
            const std::span<const std::uint8_t> datagram(bytes, size);
            const std::optional<idn::PacketHeader> header = idn::DecodePacketHeader(datagram);
            if (!header) continue;
            const std::string key = "idn " + AddressText(from);
            if (header->command == idn::kScanResponse) {
                const auto reply = idn::DecodeScanReply(datagram.subspan(idn::kPacketHeaderSize));
                if (!reply) continue;
                // operator[] makes an empty entry on the first reply, and its empty kind marks it
                // as first. So the host name is set, and the service map requested, once per unit,
                // while later replies refresh the ID, address and state.
                FoundDac& dac = found[key];
                const bool first = dac.kind.empty();
                dac.kind = "idn";
                dac.id = HexId(reply->unitId);
                if (first) dac.name = reply->hostName;
                dac.address = from;
                dac.state = IdnState(reply->status);
                if (first) request(idn::kServiceMapRequest, from);
            } else if (header->command == idn::kServiceMapResponse) {
                // A service map from an address with no scan reply yet is dropped. Each laser
                // projector service appends " /ID name", so host "lab" with service 1 "main" reads
                // "lab /1 main".
                const auto map = idn::DecodeServiceMap(datagram.subspan(idn::kPacketHeaderSize));
                const auto it = found.find(key);
                if (!map || it == found.end()) continue;
                for (const idn::ServiceEntry& service : map->services) {
                    if (service.serviceType != idn::kServiceTypeLaserProjector) continue;
                    it->second.name += " /" + std::to_string(service.serviceId) + " " + service.name;
                }
            }
        }
    }
    std::vector<FoundDac> list;
    // The list follows map order, sorted by key: Ether Dreams before IDN units, then by address
    // text.
    for (auto& [key, dac] : found) list.push_back(dac);
    return list;
}

}  // namespace vyr
