#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/posix/dac_network_posix.h"
#include "render/device_netdac.h"

namespace vyr::test {

// A Device_NetDac of `kind` streaming through the sender `Factory` makes,
// on real sockets (a sender thread, real time). Frames handed over are
// marked so that what the test DAC played shows which frame and which
// point each one was.
template <typename Factory>
struct NetDacStreamRig {
    // `factoryArguments` follow the network in the factory's constructor.
    template <typename... FactoryArguments>
    NetDacStreamRig(int kind, const std::string& name, FactoryArguments&&... factoryArguments)
        : factory(network, std::forward<FactoryArguments>(factoryArguments)...),
          device(std::make_unique<Device_NetDac>(kind, 100000, name, factory)) {
        device->SetDeviceViewport(device->minCoord, device->maxCoord, device->minCoord, device->maxCoord);
    }

    // Frame k: `count` points at x = k + 1, y = 0, 1, 2 ...
    void HandOver(int k, int count) {
        device->BeginFrame();
        for (int i = 0; i < count; ++i) {
            const float nx = (static_cast<float>(k + 1) + 32768.0f) / 65535.0f;
            const float ny = (static_cast<float>(i) + 32768.0f) / 65535.0f;
            device->AddPoint(nx, ny, ColourBytes{255, 128, 1, 0xFF}, 0);
        }
        device->Flush();
    }

    PosixDacNetwork network;
    Factory factory;
    std::unique_ptr<Device_NetDac> device;
};

}  // namespace vyr::test
