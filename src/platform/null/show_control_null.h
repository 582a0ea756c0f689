#pragma once

#include "platform/dmx_service.h"
#include "platform/osc_service.h"

namespace vyr {

// A player built or run without OSC: opening fails, nothing is received.
class NullOscService final : public OscService {
public:
    std::string Open(const std::string&, int, OscBatchHandler) override { return "OSC is not available"; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    int Port() const override { return 0; }
    bool Send(const OscEndpoint&, const OscMessage&) override { return false; }
};

// A player without DMX input: it never connects.
class NullDmxService final : public DmxService {
public:
    void Open(unsigned, DmxHandlers handlers) override {
        if (handlers.state) handlers.state(DmxLinkState::kLost, "DMX is not available");
    }
    void Close() override {}
    bool IsOpen() const override { return false; }
};

}  // namespace vyr
