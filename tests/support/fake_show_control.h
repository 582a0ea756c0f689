#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/dmx_service.h"
#include "platform/osc_service.h"

namespace vyr::test {

// An OSC service the test plays the network for: it records how it was
// opened and what was sent, and the test hands batches to the handler as the
// receiving thread would have posted them.
class FakeOscService final : public OscService {
public:
    std::string Open(const std::string& bindAddress, int port, OscBatchHandler h) override {
        opens.emplace_back(bindAddress, port);
        if (!failWith.empty()) return failWith;
        handler = std::move(h);
        open = true;
        boundPort = port;
        return {};
    }
    void Close() override {
        if (open) ++closes;
        open = false;
        handler = nullptr;
    }
    bool IsOpen() const override { return open; }
    int Port() const override { return boundPort; }
    bool Send(const OscEndpoint& to, const OscMessage& message) override {
        sent.emplace_back(to, message);
        return open;
    }

    // One message from 127.0.0.1:`fromPort`.
    void Receive(const std::string& address, std::vector<OscArgument> arguments = {}, int fromPort = 50000) {
        OscBatch batch;
        batch.messages.push_back(OscReceived{OscMessage{address, std::move(arguments)}, {"127.0.0.1", fromPort}});
        handler(std::move(batch));
    }

    std::vector<std::pair<std::string, int>> opens;
    int closes = 0;
    std::string failWith;
    OscBatchHandler handler;
    bool open = false;
    int boundPort = 0;
    std::vector<std::pair<OscEndpoint, OscMessage>> sent;
};

inline OscArgument Int(int v) { return OscArgument{'i', static_cast<double>(v), {}}; }
inline OscArgument Float(float v) { return OscArgument{'f', static_cast<double>(v), {}}; }
inline OscArgument Text(const std::string& s) { return OscArgument{'s', 0.0, s}; }

// A DMX service the test plays the console and the server for.
class FakeDmxService final : public DmxService {
public:
    void Open(unsigned universe, DmxHandlers h) override {
        universes.push_back(universe);
        handlers = std::move(h);
        open = true;
    }
    void Close() override {
        open = false;
        handlers = {};
    }
    bool IsOpen() const override { return open; }

    // A frame whose channels from `start` (1-based) hold `values`.
    void Frame(int start, std::vector<std::uint8_t> values) {
        DmxFrame frame;
        frame.size = kDmxUniverseSize;
        for (std::size_t i = 0; i < values.size(); ++i) frame.channels[static_cast<std::size_t>(start - 1) + i] = values[i];
        handlers.frame(frame);
    }

    std::vector<unsigned> universes;
    DmxHandlers handlers;
    bool open = false;
};

}  // namespace vyr::test
