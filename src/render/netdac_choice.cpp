/*
 * Converts an output key value to an OutputChoice and back. ParseOutputChoice picks the kind from
 * the prefix and passes the address part to ParseHostPort. ParseHostPort splits HOST[:PORT] and
 * uses the kind's default port when none is written. Text rebuilds a value from the parsed fields,
 * bracketing any host that holds a colon so the result parses again. SameDac compares two choices
 * by unit ID when either has one, otherwise by host and port.
 */
#include "render/netdac_choice.h"

#include <algorithm>
#include <charconv>

#include "render/etherdream_protocol.h"

namespace vyr {

namespace {

constexpr std::uint16_t kIdnPort = 7255;

// Accepts only a whole run of decimal digits no greater than `maximum`. from_chars stops at the
// first other character, so "80x" leaves `end` short of the text and fails. A value too large for
// unsigned comes back as an error code.
bool ParseNumber(std::string_view text, unsigned maximum, unsigned& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= maximum;
}

// HOST[:PORT] with HOST possibly a bracketed IPv6 address.
bool ParseHostPort(std::string_view text, std::uint16_t defaultPort, NetEndpoint& endpoint, std::string& error) {
    std::string_view host;
    std::string_view port;
    // A leading bracket marks an IPv6 host, taken from between the brackets; only ":PORT" may
    // follow the closing one. For example, "[::1]:7765" gives host "::1" and port "7765", while
    // "[]" gives an empty host, refused below.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            error = "an IPv6 address needs its closing bracket";
            return false;
        }
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                error = "expected :PORT after the address";
                return false;
            }
            port = rest.substr(1);
            if (port.empty()) {
                error = "the port is missing after ':'";
                return false;
            }
        }
    } else {
        // Without brackets, a second colon means a bare IPv6 address, which is refused rather than
        // split: "::1" fails here.
        const std::size_t colon = text.find(':');
        if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
            error = "write an IPv6 address in brackets, as [::1]";
            return false;
        }
        // With no colon, substr(0, npos) takes the whole text as the host.
        host = text.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = text.substr(colon + 1);
            if (port.empty()) {
                error = "the port is missing after ':'";
                return false;
            }
        }
    }
    if (host.empty()) {
        error = "the address is missing";
        return false;
    }
    // `number` starts at the default, so an absent port keeps it; a written port of 0 is refused.
    unsigned number = defaultPort;
    if (!port.empty() && (!ParseNumber(port, 65535, number) || number == 0)) {
        error = "the port must be a number 1..65535";
        return false;
    }
    endpoint.host = std::string(host);
    // The cast keeps the value because ParseNumber capped it at 65535.
    endpoint.port = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace

// A unit ID on either side decides alone, so an ID never matches an address, even that unit's own
// address. Non-network kinds never match, not even two "none" choices.
bool OutputChoice::SameDac(const OutputChoice& other) const {
    if (!IsNetwork() || kind != other.kind) return false;
    if (!unitId.empty() || !other.unitId.empty()) return unitId == other.unitId;
    return endpoint.host == other.endpoint.host && endpoint.port == other.endpoint.port;
}

std::string OutputChoice::Text() const {
    switch (kind) {
        case Kind::kRiya: return "riya";
        case Kind::kNone: return "none";
        case Kind::kEtherDream:
        case Kind::kIdn: break;
    }
    // Only an IPv6 host holds a colon, so it is bracketed again to keep the text parseable. For
    // example, host ::1 with port 7255 gives "idn:[::1]:7255".
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    std::string text = kind == Kind::kEtherDream ? "etherdream:" : "idn:";
    // An ID-named Ether Dream is written without a port, as it was parsed.
    if (!unitId.empty()) return text + unitId;
    text += v6 ? "[" + endpoint.host + "]" : endpoint.host;
    text += ":" + std::to_string(endpoint.port);
    // Service 0 is left out, because it stands for the default and parsing refuses "/0".
    if (kind == Kind::kIdn && idnService != 0) text += "/" + std::to_string(idnService);
    return text;
}

std::optional<OutputChoice> ParseOutputChoice(std::string_view text, std::string& error) {
    OutputChoice choice;
    // The default-constructed choice already has kind riya.
    if (text.empty() || text == "riya") return choice;
    if (text == "none") {
        choice.kind = OutputChoice::Kind::kNone;
        return choice;
    }
    constexpr std::string_view kEtherDream = "etherdream:";
    constexpr std::string_view kIdn = "idn:";
    if (text.starts_with(kEtherDream)) {
        choice.kind = OutputChoice::Kind::kEtherDream;
        const std::string_view rest = text.substr(kEtherDream.size());
        const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
        // Exactly six hex digits name an Ether Dream by ID; anything else is an address. Upper
        // case is folded to lower, so "A1B2C3" and "a1b2c3" are the same DAC in SameDac. A
        // six-hex-digit host name such as "deadbe" therefore reads as an ID.
        if (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), hex)) {
            for (char c : rest) choice.unitId.push_back(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
            choice.endpoint.port = etherdream::kStreamPort;
            return choice;
        }
        if (!ParseHostPort(text.substr(kEtherDream.size()), etherdream::kStreamPort, choice.endpoint, error)) {
            return std::nullopt;
        }
        return choice;
    }
    if (text.starts_with(kIdn)) {
        choice.kind = OutputChoice::Kind::kIdn;
        std::string_view rest = text.substr(kIdn.size());
        // The service follows the last '/', after any bracketed address.
        const std::size_t slash = rest.rfind('/');
        if (slash != std::string_view::npos && rest.find(']', slash) == std::string_view::npos) {
            unsigned service = 0;
            // 0 is refused because idnService uses 0 to mean the unit's default service.
            if (!ParseNumber(rest.substr(slash + 1), 255, service) || service == 0) {
                error = "the IDN service must be a number 1..255";
                return std::nullopt;
            }
            choice.idnService = static_cast<std::uint8_t>(service);
            rest = rest.substr(0, slash);
        }
        if (!ParseHostPort(rest, kIdnPort, choice.endpoint, error)) return std::nullopt;
        return choice;
    }
    error = "expected riya, none, etherdream:HOST[:PORT] or idn:HOST[:PORT][/SERVICE]";
    return std::nullopt;
}

}  // namespace vyr
