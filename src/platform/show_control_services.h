#pragma once

#include "platform/dmx_service.h"
#include "platform/osc_service.h"

namespace vyr {

// The network show-control services a front end offers the view; a null one
// stands for a service the run does not have.
struct ShowControlServices {
    OscService* osc = nullptr;
    DmxService* dmx = nullptr;
};

}  // namespace vyr
