#pragma once

#include "platform/dac_network.h"

namespace vyr {

// For tests and runs without a network: nothing can be reached or bound.
class NullDacNetwork final : public DacNetwork {
public:
    std::unique_ptr<StreamConnection> Connect(const NetEndpoint&, std::chrono::milliseconds,
                                              std::string& error) override {
        error = "no network";
        return nullptr;
    }
    std::unique_ptr<DatagramSocket> OpenDatagram(const NetEndpoint&, std::string& error) override {
        error = "no network";
        return nullptr;
    }
    bool RaiseThreadPriority(std::string& error) override {
        error = "no scheduler";
        return false;
    }
};

}  // namespace vyr
