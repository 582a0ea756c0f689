#pragma once

#include <memory>
#include <string_view>

#include "core/settings.h"
#include "platform/dac_network.h"
#include "render/device_setup.h"

namespace vyr {

// Start-up, once the configuration is read: puts the device each
// OUTPUT_DEVICE_n key names into slot n - 1. Without the keys nothing
// changes. "none" leaves a screen device; a network DAC gets its device and
// sender (which connects in the background); a key that cannot be read, or
// that names a DAC another slot already has, is logged and leaves a screen
// device. A RIYA device that gives up its slot is kept, dark, until shutdown,
// since closing it would close the library for the other RIYA slots.
void ApplyOutputChoices(DeviceSlots& devices, const Settings& settings, DacNetwork& network);

// The device for a network DAC or "none" in slot `slot` (0..3), with its
// sender connecting in the background; a screen device (which goes nowhere)
// for "none". `caller` begins its log lines. Null when it cannot be allocated. The choice's kind is never riya:
// RIYA devices come from the library at start-up.
struct OutputChoice;
std::unique_ptr<OutputDevice> MakeChoiceDevice(const OutputChoice& choice, int slot, const Settings& settings,
                                               DacNetwork& network, std::string_view caller = "OnInitialUpdate()");

// The network DAC in a slot, or nullptr for any other kind.
class Device_NetDac;
Device_NetDac* AsNetDac(OutputDevice* device);

}  // namespace vyr
