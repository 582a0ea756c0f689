#pragma once

// What the network DAC fuzzers share: a network that hands the sender one
// connection or one datagram socket over the fuzzer's bytes, and one frame
// played through the device until those bytes are used up.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dac_network.h"
#include "render/device_netdac.h"

namespace vyr::fuzz {

// The first Connect (or OpenDatagram) gets the fuzzer's endpoint; every later
// one finds it gone, as a DAC that went away.
class OneShotNetwork final : public DacNetwork {
public:
    explicit OneShotNetwork(std::unique_ptr<StreamConnection> connection) : connection_(std::move(connection)) {}
    explicit OneShotNetwork(std::unique_ptr<DatagramSocket> socket) : socket_(std::move(socket)) {}

    std::unique_ptr<StreamConnection> Connect(const NetEndpoint&, std::chrono::milliseconds, std::string& error) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!connection_) error = "gone";
        return std::move(connection_);
    }
    std::unique_ptr<DatagramSocket> OpenDatagram(const NetEndpoint&, std::string& error) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!socket_) error = "gone";
        return std::move(socket_);
    }
    bool RaiseThreadPriority(std::string& error) override {
        error = "fuzzing";
        return false;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<StreamConnection> connection_;
    std::unique_ptr<DatagramSocket> socket_;
};

// One frame of `points` points across the middle, then the sender's thread
// works through the replies until `done` (the bytes are used up or the
// endpoint is gone), two seconds at the most; the caller's device goes after.
inline void PlayOneFrame(Device_NetDac& device, int points, ColourBytes colour, const std::atomic<bool>& done) {
    device.SetDeviceViewport(device.minCoord, device.maxCoord, device.minCoord, device.maxCoord);
    device.BeginFrame();
    for (int i = 0; i < points; ++i) {
        device.AddPoint(static_cast<float>(i) / static_cast<float>(points), 0.5f, colour, 0);
    }
    device.Flush();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace vyr::fuzz
