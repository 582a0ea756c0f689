#pragma once

#include <array>
#include <cstdint>

#include "core/settings.h"
#include "render/output_device.h"

namespace vyr {

// One choice of "Select Base Address": its radio button, text and address.
struct PortAddressChoice {
    int id;
    const char* text;
    std::uint16_t address;
};

// In group order; the first six sit in the outer box only, buttons 1207..1212
// also in "GWS Only", 1213 and 1214 in "BSOFT Only".
inline constexpr std::array<PortAddressChoice, 14> kPortAddresses{{
    {1201, "200", 0x200},
    {1202, "220", 0x220},
    {1203, "240", 0x240},
    {1204, "260", 0x260},
    {1205, "2A0", 0x2A0},
    {1206, "2C0", 0x2C0},
    {1207, "300", 0x300},
    {1208, "320", 0x320},
    {1209, "340", 0x340},
    {1210, "360", 0x360},
    {1211, "3A0", 0x3A0},
    {1212, "3C0", 0x3C0},
    {1213, "280", 0x280},
    {1214, "2E0", 0x2E0},
}};

// The state and behaviour of "Select Base Address": the I/O port base
// address of the selected output device. Each click takes effect at once,
// so however the dialog is closed, the last choice stays.
class CSelectPortDialog {
public:
    // `device` is the selected output device (null when there is none);
    // `settings` keeps the address for the configuration file.
    CSelectPortDialog(OutputDevice* device, Settings& settings);

    // The address of a radio button was clicked. False for an id that is no
    // address button.
    bool OnClick(int id);

    // The index of the selected button, -1 for none.
    int selected = -1;

private:
    OutputDevice* device_;
    Settings& settings_;
};

// The About box.
inline constexpr const char* kAboutCaption = "About VYR Player";
inline constexpr const char* kAboutText = "VYR Player Version 1.1.6";

}  // namespace vyr
