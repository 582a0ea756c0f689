#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "platform/dac_network.h"
#include "render/device_setup.h"
#include "render/netdac_discovery.h"

namespace vyr {

// The Output page's device choice for the four output slots: what drives each
// slot (as its OUTPUT_DEVICE_n key says: "riya", "none", "etherdream:...",
// "idn:..."), the DACs a scan found on the network, and Apply, which puts the
// chosen device into its slot at once and keeps the choice in the settings
// (so the configuration file keeps it).
//
// The scan runs on a thread of its own where DAC_DISCOVERY says to look; the
// page starts it when it opens and picks its result up with PollScan on its
// refresh timer, so neither the page nor the display tick ever waits for it.
// Apply and PollScan belong to the thread of the display tick (the devices are
// only ever swapped between two ticks).
class OutputDeviceChoice {
public:
    static constexpr int kSlotCount = DeviceSlots::kSlotCount;
    // An Ether Dream says it is there once a second: a scan hears each one at least once.
    static constexpr std::chrono::milliseconds kScanDuration{1500};

    // One entry of a slot's list: the text a slot takes and what it is.
    struct Option {
        std::string text;         // "etherdream:10.0.0.7:7765"
        std::string description;  // the DAC list's line, or what "riya" and "none" mean
    };

    OutputDeviceChoice(Settings& settings, DeviceSlots& devices, DacNetwork& network,
                       std::chrono::milliseconds scanDuration = kScanDuration);
    // Cuts a running scan short and waits for its thread.
    ~OutputDeviceChoice();
    OutputDeviceChoice(const OutputDeviceChoice&) = delete;
    OutputDeviceChoice& operator=(const OutputDeviceChoice&) = delete;

    // What drives `slot` (0..3) now: "riya" when its key is absent.
    std::string Choice(int slot) const;

    // Starts a scan in the background unless one runs; a bad DAC_DISCOVERY
    // gives no scan and its reason in ScanMessage.
    void StartScan();
    bool Scanning() const { return scanning_; }
    // Takes a finished scan's list; true when one was taken (the lists changed).
    bool PollScan();
    const std::vector<FoundDac>& Found() const { return found_; }
    // "riya", "none", then every DAC found, in the order the scan gave them.
    std::vector<Option> Options() const;
    // "Scanning for DACs...", "2 DACs found.", or why there could be no scan.
    const std::string& ScanMessage() const { return scanMessage_; }

    // Puts the device `text` names into `slot` now: the old device goes dark
    // and is released (a network DAC stopped and closed; a RIYA device kept,
    // dark, for the library's other slots), the new one is made and set up as
    // at start-up, and the choice goes into OUTPUT_DEVICE_n. Returns the
    // reason when it cannot (text that names no device, a DAC another slot
    // drives), and then nothing changes; empty when applied.
    std::string Apply(int slot, std::string_view text);

private:
    void JoinScan();

    Settings& settings_;
    DeviceSlots& devices_;
    DacNetwork& network_;
    const std::chrono::milliseconds scanDuration_;

    std::thread scan_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> scanDone_{false};
    bool scanning_ = false;
    std::mutex scanMutex_;
    std::vector<FoundDac> scanResult_;  // guarded by scanMutex_ until scanDone_

    std::vector<FoundDac> found_;
    std::string scanMessage_;
};

}  // namespace vyr
