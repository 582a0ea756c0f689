#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "render/netdac_frame.h"
#include "render/output_device.h"

namespace vyr {

// The rate a network DAC starts at when none is given (OUTPUT_PPS's default).
inline constexpr std::int32_t kDefaultNetDacRate = 12000;

// A laser output slot driven by a DAC on the network. The display tick fills
// a frame with AddPoint and hands it over with Flush, which never waits: the
// device's sender thread streams the newest frame to the DAC. Positions use
// the DAC's whole signed 16-bit range and are clamped into it, never wrapped;
// colours are widened to 16 bits; the beam-on byte (inverted with
// INVERT_BLANKING, as for every DAC) becomes the intensity channel.
class Device_NetDac final : public OutputDevice {
public:
    // Builds the sender that feeds the DAC from the device's frames.
    struct SenderFactory {
        virtual ~SenderFactory() = default;
        virtual std::unique_ptr<NetDacSender> Make(FrameMailbox& mailbox, NetDacCounters& counters,
                                                   std::uint32_t pointRate) = 0;
    };

    // `maxPointRate` is the DAC's highest rate; `name` is how the log calls
    // it; the sender starts at `pointRate` (clamped as SetOutputRate does).
    Device_NetDac(std::int32_t type, std::uint32_t maxPointRate, std::string name, SenderFactory& senders,
                  std::int32_t pointRate = kDefaultNetDacRate);
    // Stops the sender: dark points, the DAC stopped, the connection closed.
    ~Device_NetDac() override;

    void AddPoint(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking) override;
    void AddPoints(float x, float y, const ColourBytes& colour, std::uint16_t invertBlanking, int count) override;
    // A dark point at the centre, streamed at once (the frame being sent is cut short).
    void BlankOutput(std::uint16_t invertBlanking, std::uint16_t colorMode) override;
    void BlankAtCurrent(std::uint16_t invertBlanking, std::uint16_t colorMode) override;
    // Hands over every point drawn since BeginFrame (so the tracks that share
    // the device are streamed together); never waits.
    void Flush() override;
    void BeginFrame() override;
    // OUTPUT_PPS, clamped to 1..the DAC's maximum (logged once when it had to be).
    void SetOutputRate(std::int32_t pointsPerSecond) override;

    std::uint32_t PointRate() const { return rate_; }
    const NetDacCounters& Counters() const { return counters_; }
    const std::string& Name() const { return name_; }
    // Points collected for the frame being filled.
    std::uint16_t PendingCount() const { return frame_.count; }
    const NetFrame& PendingFrame() const { return frame_; }

private:
    void Append(std::int32_t x, std::int32_t y, const NetPoint& colour, int count);
    NetPoint DarkPoint(std::uint16_t invertBlanking, std::uint16_t colorMode) const;

    const std::uint32_t maxPointRate_;
    const std::string name_;
    std::uint32_t rate_;
    // The frame of the current display tick, copied out at every Flush.
    NetFrame frame_;
    std::uint16_t published_ = 0;
    bool clampLogged_ = false;
    FrameMailbox mailbox_;
    NetDacCounters counters_;
    std::unique_ptr<NetDacSender> sender_;
};

}  // namespace vyr
