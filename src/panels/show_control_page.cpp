#include "panels/show_control_page.h"

#include <charconv>
#include <limits>

namespace vyr {

namespace {

bool Number(const std::string& text, std::int64_t minimum, std::int64_t maximum, std::int32_t& out) {
    std::int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || n < minimum || n > maximum) return false;
    out = static_cast<std::int32_t>(n);
    return true;
}

// An address the server could bind to or send to: an IPv4 dotted quad or an
// IPv6 literal. The platform has the last word when it binds.
bool PlausibleAddress(const std::string& text) {
    if (text.empty() || text.size() > 45) return false;
    if (text.find(':') != std::string::npos) {
        return text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
    }
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::int32_t n = 0;
        if (part.empty() || part.size() > 3 || !Number(part, 0, 255, n)) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

bool PlausibleEndpoint(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::int32_t port = 0;
    if (!Number(text.substr(colon + 1), 1, 65535, port)) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return PlausibleAddress(host) || host == "localhost";
}

}  // namespace

std::string CPrefProppageShowControl::Stored(int id) const {
    switch (id) {
        case kOscPort: return std::to_string(settings_.OSC_PORT);
        case kOscBind: return settings_.OSC_BIND;
        case kOscFeedback: return settings_.OSC_FEEDBACK;
        case kDmxUniverse: return std::to_string(settings_.DMX_UNIVERSE);
        case kDmxStartChannel: return std::to_string(settings_.DMX_START_CHANNEL);
        default: return {};
    }
}

void CPrefProppageShowControl::Load() {
    for (std::size_t i = 0; i < kEdits.size(); ++i) texts[i] = Stored(kEdits[i]);
    status = control_ != nullptr ? control_->Status() : std::string();
    Refresh();
}

std::string CPrefProppageShowControl::OnChange(int id, const std::string& text) {
    std::size_t index = kEdits.size();
    for (std::size_t i = 0; i < kEdits.size(); ++i) {
        if (kEdits[i] == id) index = i;
    }
    if (index == kEdits.size()) return text;
    // The feedback address may be emptied: no fixed receiver.
    if (text.empty() && id != kOscFeedback) {
        texts[index] = text;
        return text;
    }
    bool ok = false;
    std::int32_t n = 0;
    switch (id) {
        case kOscPort: ok = Number(text, 0, 65535, n) && (settings_.OSC_PORT = n, true); break;
        case kOscBind: ok = PlausibleAddress(text) && (settings_.OSC_BIND = text, true); break;
        case kOscFeedback:
            // Half an address is kept in the edit but not stored until it is whole.
            if (text.empty() || PlausibleEndpoint(text)) {
                settings_.OSC_FEEDBACK = text;
            }
            texts[index] = text;
            return text;
        case kDmxUniverse:
            ok = Number(text, 0, std::numeric_limits<std::int32_t>::max(), n) && (settings_.DMX_UNIVERSE = n, true);
            break;
        case kDmxStartChannel: ok = Number(text, 1, 505, n) && (settings_.DMX_START_CHANNEL = n, true); break;
        default: break;
    }
    // A bind address is typed a character at a time: an unfinished one stays
    // in the edit, unstored; digits out of range are refused at once.
    if (!ok && id == kOscBind && text.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos) {
        texts[index] = text;
        return text;
    }
    texts[index] = ok ? text : Stored(id);
    return texts[index];
}

void CPrefProppageShowControl::OnEditDone() {
    if (control_ != nullptr) control_->Apply();
    Load();
}

}  // namespace vyr
