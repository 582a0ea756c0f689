#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "remote/dmx_footprint.h"
#include "remote/osc_commands.h"

namespace vyr {

// Carries received OSC messages from the receiving thread to the
// user-interface thread without ever growing beyond `capacity` messages: a
// flood is dropped (and counted) instead of queued. Push and CountMalformed
// say true when the inbox had nothing waiting, which is the moment to ask the
// user-interface thread to Take; later arrivals join the same batch.
class OscInbox {
public:
    explicit OscInbox(std::size_t capacity = 1024) : capacity_(capacity) {}

    bool Push(OscReceived received) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (batch_.messages.size() >= capacity_) {
            ++batch_.dropped;
        } else {
            batch_.messages.push_back(std::move(received));
        }
        return Wake();
    }
    bool CountMalformed() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++batch_.malformed;
        return Wake();
    }
    OscBatch Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        OscBatch taken = std::move(batch_);
        batch_ = OscBatch{};
        pending_ = false;
        return taken;
    }

private:
    bool Wake() {
        const bool wake = !pending_;
        pending_ = true;
        return wake;
    }

    std::mutex mutex_;
    const std::size_t capacity_;
    OscBatch batch_;
    bool pending_ = false;
};

// Carries DMX frames from the receiving thread to the user-interface thread:
// only the newest frame is kept, so a console's burst never queues. Put says
// true when no frame was waiting (the moment to ask for a Take).
class DmxLatch {
public:
    bool Put(const std::uint8_t* data, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_.size = size < kDmxUniverseSize ? size : kDmxUniverseSize;
        for (std::size_t i = 0; i < frame_.size; ++i) frame_.channels[i] = data[i];
        ++frames_;
        const bool wake = !pending_;
        pending_ = true;
        return wake;
    }
    std::optional<DmxFrame> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_) return std::nullopt;
        pending_ = false;
        return frame_;
    }
    std::uint64_t FramesReceived() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    std::mutex mutex_;
    DmxFrame frame_;
    bool pending_ = false;
    std::uint64_t frames_ = 0;
};

}  // namespace vyr
