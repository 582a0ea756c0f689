/*
 * Collects the points of one display tick in frame_ and hands them to the sender thread through
 * mailbox_. Coordinates are clamped to the signed 16-bit range, and 8-bit colours and the shutter
 * byte are widened to 16 bits. Flush publishes the whole frame so far, and BeginFrame starts a new
 * tick whose number lets Flush count frames that were never sent. BlankOutput replaces everything
 * with one dark centre point and tells the sender to jump to it.
 */
#include "render/device_netdac.h"

#include <algorithm>

#include "core/log.h"

namespace vyr {

namespace {

// The same range as std::int16_t, so the cast after clamping never wraps.
constexpr std::int32_t kMinCoord = -32768;
constexpr std::int32_t kMaxCoord = 32767;
constexpr std::uint8_t kColorModeRgInvertTtl = 6;

// Multiplying by 257 maps 0..255 onto the whole of 0..65535: 0 gives 0, 128 gives 32896 and 255
// gives 65535.
std::uint16_t Widen(std::uint8_t v) { return static_cast<std::uint16_t>(v * 257); }

}  // namespace

// A maxPointRate of 0 becomes 1 so that std::clamp gets lo <= hi. maxPointRate_ is declared before
// rate_, so it is already set when rate_ is clamped; reordering those fields would break this.
Device_NetDac::Device_NetDac(std::int32_t type, std::uint32_t maxPointRate, std::string name,
                             SenderFactory& senders, std::int32_t pointRate)
    : OutputDevice(kMinCoord, kMaxCoord, type, 0),
      maxPointRate_(std::max<std::uint32_t>(1, maxPointRate)),
      name_(std::move(name)),
      rate_(std::clamp<std::uint32_t>(pointRate <= 0 ? 1 : static_cast<std::uint32_t>(pointRate), 1, maxPointRate_)) {
    // sender_ is declared after mailbox_ and counters_, so it is destroyed before the objects it
    // was given.
    sender_ = senders.Make(mailbox_, counters_, rate_);
}

Device_NetDac::~Device_NetDac() {
    if (sender_ != nullptr) sender_->Stop();
}

// Points that do not fit are dropped silently: with room for 3 and a count of 5, only 3 are
// written.
void Device_NetDac::Append(std::int32_t x, std::int32_t y, const NetPoint& colour, int count) {
    const int room = NetFrame::kMaxPoints - frame_.count;
    const int n = std::min(count, room);
    if (n <= 0) return;
    NetPoint point = colour;
    // A scale beyond 100 % can put a point past the DAC's range; it stays at
    // the edge instead of wrapping around to the other side.
    point.x = static_cast<std::int16_t>(std::clamp(x, kMinCoord, kMaxCoord));
    point.y = static_cast<std::int16_t>(std::clamp(y, kMinCoord, kMaxCoord));
    std::fill_n(frame_.points.begin() + frame_.count, n, point);
    frame_.count = static_cast<std::uint16_t>(frame_.count + n);
}

void Device_NetDac::AddPoint(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking) {
    AddPoints(x, y, colour, invertBlanking, 1);
}

void Device_NetDac::AddPoints(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking,
                              int count) {
    if (count <= 0) return;
    const PlacedPoint placed = Place(x, y, colour, invertBlanking);
    // The zero x and y are overwritten by Append; the fourth channel carries the widened shutter
    // byte.
    Append(placed.x, placed.y,
           NetPoint{0, 0, Widen(colour[0]), Widen(colour[1]), Widen(colour[2]), Widen(placed.shutter)}, count);
}

NetPoint Device_NetDac::DarkPoint(std::uint16_t invertBlanking, std::uint16_t colorMode) const {
    // In colour mode kColorModeRgInvertTtl the dark colour channels are full scale rather than
    // zero.
    const std::uint16_t c = colorMode == kColorModeRgInvertTtl ? 0xFFFF : 0;
    const std::uint16_t shutter = invertBlanking == 1 ? 0xFFFF : 0;
    return NetPoint{0, 0, c, c, c, shutter};
}

void Device_NetDac::BlankAtCurrent(std::uint16_t invertBlanking, std::uint16_t colorMode) {
    Append(lastX, lastY, DarkPoint(invertBlanking, colorMode), 1);
}

void Device_NetDac::BlankOutput(std::uint16_t invertBlanking, std::uint16_t colorMode) {
    // Both counters are reset so the dark point lands at index 0 and Flush cannot mistake it for
    // already published. They are reset again afterwards so the next tick does not republish it.
    frame_.count = 0;
    published_ = 0;
    Append(0, 0, DarkPoint(invertBlanking, colorMode), 1);
    Flush();
    frame_.count = 0;
    published_ = 0;
    if (sender_ != nullptr) sender_->CutToNewest();
}

void Device_NetDac::BeginFrame() {
    // The tick changes at each BeginFrame, so Flush can tell a replaced partial frame of this tick
    // from an unsent earlier one.
    ++frame_.tick;
    frame_.count = 0;
    published_ = 0;
}

void Device_NetDac::Flush() {
    // Nothing new since the last hand-over (a track without points).
    if (frame_.count == 0 || frame_.count == published_) return;
    NetFrame& out = mailbox_.Back();
    // Each Flush copies from index 0. A track of 100 points publishes 100; a second track adding
    // 50 republishes all 150.
    std::copy_n(frame_.points.begin(), frame_.count, out.points.begin());
    out.count = frame_.count;
    out.tick = frame_.tick;
    published_ = frame_.count;
    // Replacing this tick's own partial frame loses nothing; replacing an
    // earlier tick's frame that was never sent drops it.
    if (mailbox_.Publish() && mailbox_.Back().tick != frame_.tick) {
        counters_.framesDropped.fetch_add(1, std::memory_order_relaxed);
    }
}

void Device_NetDac::SetOutputRate(std::int32_t pointsPerSecond) {
    std::uint32_t rate = pointsPerSecond <= 0 ? 1 : static_cast<std::uint32_t>(pointsPerSecond);
    if (rate > maxPointRate_) {
        // clampLogged_ is never cleared, so the cap is logged once for each device.
        if (!clampLogged_) {
            LogMessage("Device_NetDac: " + name_ + " plays at most " + std::to_string(maxPointRate_) +
                       " points per second; OUTPUT_PPS " + std::to_string(pointsPerSecond) + " is capped there.");
            clampLogged_ = true;
        }
        rate = maxPointRate_;
    }
    rate_ = rate;
    if (sender_ != nullptr) sender_->SetPointRate(rate);
}

}  // namespace vyr
