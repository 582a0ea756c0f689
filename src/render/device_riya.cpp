/*
 * Drives a DAC through a library loaded at run time. RiyaInit loads the library, looks up its
 * routines, opens the DACs (unless told to skip that) and hands both buffers to the library.
 * Points are collected in the buffer currentBuffer_ points at. Flush waits until the DAC is ready,
 * passes that buffer to RiSetShowCadr and switches to the other buffer, so the next tick fills one
 * buffer while the library holds the one just sent. Nothing is collected or sent until initialized
 * is 1.
 */
#include "render/device_riya.h"

#include <algorithm>
#include <bit>
#include <string>
#include <thread>

#include "core/log.h"

namespace vyr {

namespace {

// The middle of the 0..4095 range given to the base class.
constexpr std::int32_t kCentre = 2048;
// The channel value and the trailing constant the library expects with every call.
constexpr int kChannel = 16;
constexpr int kShowConstant = 30;
constexpr std::uint8_t kColorModeRgInvertTtl = 6;
// The sleep between readiness checks in WaitUntilReady.
constexpr std::chrono::microseconds kPollPause{50};

// The record's x and y are little-endian whatever the host is.
std::uint16_t LittleEndian16(std::uint16_t v) {
    if constexpr (std::endian::native == std::endian::big) {
        // On a big-endian host 2048 (0x0800) becomes 0x0008, which is stored as the bytes 00 08,
        // the little-endian order of 2048.
        return static_cast<std::uint16_t>((v >> 8) | (v << 8));
    } else {
        return v;
    }
}

std::uint8_t DarkLevel(std::uint16_t colorMode) { return colorMode == kColorModeRgInvertTtl ? 0xFF : 0; }
std::uint8_t DarkShutter(std::uint16_t invertBlanking) { return invertBlanking == 1 ? 0xFF : 0; }

}  // namespace

Device_RIYA::Device_RIYA(std::uint16_t number, SharedLibraryLoader& loader)
    : OutputDevice(0, 4095, kDeviceRiya, 0), deviceNumber(number), loader_(loader) {
    currentBuffer_ = buffers_[0].data();
}

Device_RIYA::~Device_RIYA() {
    // Set only when every routine was found, so the library is still loaded.
    if (RiStopShow != nullptr && RiCloseDevices != nullptr) {
        RiStopShow(Device());
        RiCloseDevices();
    }
}

std::int16_t Device_RIYA::RiyaInit(bool skipOpen) {
    // A library that is already loaded is kept, so later calls do not load it again.
    if (library_ == nullptr) library_ = loader_.Load(kRiyaLibraryName);
    if (library_ == nullptr) {
        LogMessage(std::string("Device_RIYA::RiyaInit() - Can't load library ") + kRiyaLibraryName + "!");
        return 0;
    }

    // Clears every routine pointer together with the library, so the destructor never calls into a
    // library that has been released.
    auto missing = [this](const char* reportedName) -> std::int16_t {
        LogMessage(std::string("Device_RIYA::RiyaInit() - Can't load library routine ") + reportedName + "!");
        RiOpenDevices = nullptr;
        RiCloseDevices = nullptr;
        Ri_InitChanal = nullptr;
        Ri_SetIntCh = nullptr;
        RiSetShowCadr = nullptr;
        RiStopShow = nullptr;
        library_.reset();
        return 0;
    };
    SharedLibrary& lib = *library_;
    // The lookups stop at the first missing routine, and RiyaInit then returns 0.
    if ((RiOpenDevices = SymbolAs<RiOpenDevicesFn>(lib, "RiOpenDevices")) == nullptr) return missing("RiOpenDevice");
    if ((RiCloseDevices = SymbolAs<RiCloseDevicesFn>(lib, "RiCloseDevices")) == nullptr) {
        return missing("RiCloseDevices");
    }
    if ((Ri_InitChanal = SymbolAs<Ri_InitChanalFn>(lib, "Ri_InitChanal")) == nullptr) return missing("Ri_InitChanal");
    if ((Ri_SetIntCh = SymbolAs<Ri_SetIntChFn>(lib, "Ri_SetIntCh")) == nullptr) return missing("Ri_SetIntCh");
    if ((RiStopShow = SymbolAs<RiStopShowFn>(lib, "RiStopShow")) == nullptr) return missing("RiStopShow");
    if ((RiSetShowCadr = SymbolAs<RiSetShowCadrFn>(lib, "RiSetShowCadr")) == nullptr) return missing("RiSetShowCadr");

    if (!skipOpen) {
        // A count of 0 or 255 ends with 0 before initialized is set, so this device stays inert.
        deviceCount = RiOpenDevices();
        LogMessage("Device_RIYA::RiyaInit() - Device count = " + std::to_string(deviceCount));
        if (deviceCount == 0) {
            LogMessage("Device_RIYA::RiyaInit() - No RIYA devices found!");
            return 0;
        }
        if (deviceCount == 255) {
            LogMessage("Device_RIYA::RiyaInit() - No RIYA Drivers found!");
            return 0;
        }
    }

    Ri_InitChanal(Device(), kChannel);
    // Every slot of both buffers becomes a dark point at the centre before the library is given
    // the buffers.
    FillBoth(DacPoint{LittleEndian16(kCentre), LittleEndian16(kCentre), 0, 0, 0, 0});
    RiSetShowCadr(Device(), buffers_[0].data(), kMaxPoints, pointPeriod, kShowConstant);
    RiSetShowCadr(Device(), buffers_[1].data(), kMaxPoints, pointPeriod, kShowConstant);
    // The buffers were just overwritten; nothing collected before counts.
    pointCount = 0;
    // Set last, so Append, AddPoints and Flush do nothing until the channel and both buffers are
    // in place.
    initialized = 1;
    return 1;
}

// The clamp uses minCoord..maxCoord, here 0..4095: 5000 becomes 4095 and -10 becomes 0.
std::uint16_t Device_RIYA::Wire(std::int32_t v) const {
    // A scale beyond 100 % can put a point past the DAC's range; it stays at the
    // edge instead of wrapping around to the other side.
    return LittleEndian16(static_cast<std::uint16_t>(std::clamp(v, minCoord, maxCoord)));
}

void Device_RIYA::Append(std::int32_t x, std::int32_t y, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                         std::uint8_t shutter) {
    if (initialized == 0 || pointCount >= kMaxPoints) return;
    currentBuffer_[pointCount] = DacPoint{Wire(x), Wire(y), red, green, blue, shutter};
    ++pointCount;
}

void Device_RIYA::AddPoint(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking) {
    AddPoints(x, y, colour, invertBlanking, 1);
}

void Device_RIYA::AddPoints(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking, int count) {
    if (count <= 0) return;
    const PlacedPoint placed = Place(x, y, colour, invertBlanking);
    if (initialized == 0 || pointCount >= kMaxPoints) return;
    // With 2 slots left and a count of 5, only 2 copies are written; unlike the network DAC, the
    // colours stay 8-bit.
    const int room = kMaxPoints - pointCount;
    const int n = count < room ? count : room;
    const DacPoint point{Wire(placed.x), Wire(placed.y), colour[0], colour[1], colour[2], placed.shutter};
    std::fill_n(currentBuffer_ + pointCount, n, point);
    pointCount = static_cast<std::uint16_t>(pointCount + n);
}

void Device_RIYA::BlankAtCurrent(std::uint16_t invertBlanking, std::uint16_t colorMode) {
    const std::uint8_t c = DarkLevel(colorMode);
    Append(lastX, lastY, c, c, c, DarkShutter(invertBlanking));
}

void Device_RIYA::FillBoth(const DacPoint& point) {
    for (Buffer& buffer : buffers_) buffer.fill(point);
}

// Both buffers are darkened whole, so whichever buffer the library is showing is dark. A
// pointCount of 1 makes Flush send just the first point of currentBuffer_.
void Device_RIYA::BlankOutput(std::uint16_t invertBlanking, std::uint16_t colorMode) {
    const std::uint8_t c = DarkLevel(colorMode);
    FillBoth(DacPoint{LittleEndian16(kCentre), LittleEndian16(kCentre), c, c, c, DarkShutter(invertBlanking)});
    pointCount = 1;
    Flush();
}

bool Device_RIYA::WaitUntilReady() {
    // A non-zero reply means ready. The first check has no pause; after that the check runs every
    // kPollPause until kReadyTimeout. A check still runs after the last pause, so readiness found
    // at the deadline counts.
    if (Ri_SetIntCh(Device()) != 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    while (true) {
        std::this_thread::sleep_for(kPollPause);
        if (Ri_SetIntCh(Device()) != 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
    }
}

void Device_RIYA::Flush() {
    if (initialized == 0 || pointCount == 0) return;
    if (!WaitUntilReady()) {
        // The display tick must go on: this frame is lost, the next one tries
        // again. One line per stretch of unreadiness, not one per frame.
        if (!notReadyLogged_) {
            LogMessage("Device_RIYA::Flush() - Device " + std::to_string(deviceNumber) +
                       " not ready, dropping frames!");
            notReadyLogged_ = true;
        }
        pointCount = 0;
        return;
    }
    notReadyLogged_ = false;
    // The buffer stays with the library after this call, which is why filling goes on in the other
    // buffer.
    RiSetShowCadr(Device(), currentBuffer_, pointCount, pointPeriod, kShowConstant);
    currentBuffer_ = currentBuffer_ == buffers_[0].data() ? buffers_[1].data() : buffers_[0].data();
    pointCount = 0;
}

void Device_RIYA::SetPointPeriodFromPps(std::int32_t outputPps) {
    // A rate of 0 or less has no period; the DAC keeps the last good one.
    if (outputPps <= 0) return;
    // The period is counted in steps of 3e-08 s, with the fraction cut off: 12000 points per
    // second gives 83.33 µs / 30 ns = 2777.
    pointPeriod = static_cast<std::int32_t>((1.0 / outputPps) / 3e-08);
}

}  // namespace vyr
