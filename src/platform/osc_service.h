#pragma once

#include <functional>
#include <string>

#include "platform/show_control_messages.h"

namespace vyr {

// Hands what arrived to the user-interface thread.
using OscBatchHandler = std::function<void(OscBatch batch)>;

// An OSC server on UDP: a receiving thread reads packets, splits bundles,
// decodes messages and posts them, in order, to the user-interface thread,
// which gets them in batches through `handler`. Everything else is called
// from the user-interface thread.
class OscService {
public:
    virtual ~OscService() = default;

    // Binds to `bindAddress` (an IPv4 or IPv6 literal) and `port` and starts
    // receiving. Returns "" on success, else why it failed. A port of 0 takes
    // any free port (see Port).
    virtual std::string Open(const std::string& bindAddress, int port, OscBatchHandler handler) = 0;
    // Stops and joins the receiver; batches not yet handled are dropped.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int Port() const = 0;

    // Sends one message without waiting (a full socket buffer drops it);
    // false when it was not sent.
    virtual bool Send(const OscEndpoint& to, const OscMessage& message) = 0;
};

}  // namespace vyr
