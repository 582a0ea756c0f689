#pragma once

#include <functional>
#include <string>

#include "platform/show_control_messages.h"

namespace vyr {

enum class DmxLinkState {
    kConnecting,   // no DMX server reached yet
    kConnected,    // registered for the universe
    kLost,         // the server went away; trying again
};

struct DmxHandlers {
    std::function<void(const DmxFrame& frame)> frame;         // the newest frame
    std::function<void(DmxLinkState state, const std::string& detail)> state;
};

// A DMX input through a local DMX server (OLA's olad): registers for one
// universe and hands its frames to the user-interface thread, the newest only.
// Connecting, and reconnecting after the server went away, happen on the
// service's own thread; nothing here waits on the network from the caller's
// thread. Every call comes from the user-interface thread, and the handlers
// are called there.
class DmxService {
public:
    virtual ~DmxService() = default;
    virtual void Open(unsigned universe, DmxHandlers handlers) = 0;
    // Stops and joins the service's thread; nothing is handled afterwards.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace vyr
