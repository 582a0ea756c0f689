/*
 * Keeps the "Select Base Address" radio choice in step with the address. The constructor marks the
 * button for the current address, and each click writes its address to the device, if any, and to
 * the settings.
 */
#include "panels/port_selection.h"

namespace vyr {

CSelectPortDialog::CSelectPortDialog(OutputDevice* device, Settings& settings) : device_(device), settings_(settings) {
    // With no device the address comes from the settings. An address that no table entry has
    // leaves `selected` at -1.
    const auto address = static_cast<std::uint16_t>(device_ ? device_->basePort : settings_.PORT_BASE_ADDRESS);
    for (std::size_t i = 0; i < kPortAddresses.size(); ++i) {
        if (kPortAddresses[i].address == address) selected = static_cast<int>(i);
    }
}

bool CSelectPortDialog::OnClick(int id) {
    for (std::size_t i = 0; i < kPortAddresses.size(); ++i) {
        if (kPortAddresses[i].id != id) continue;
        selected = static_cast<int>(i);
        if (device_) device_->basePort = kPortAddresses[i].address;
        settings_.PORT_BASE_ADDRESS = kPortAddresses[i].address;
        return true;
    }
    return false;
}

}  // namespace vyr
