/*
 * Builds, at start-up, the output devices that OUTPUT_DEVICE_n keys name. ApplyOutputChoices
 * parses each key and drops a choice whose DAC an earlier slot already holds. It then replaces the
 * slot's device with one from MakeChoiceDevice. That function builds a Device_NetDac with an Ether
 * Dream or IDN sender factory, or a screen device for "none".
 */
#include "render/netdac_setup.h"

#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <string>

#include "core/log.h"
#include "render/device_netdac.h"
#include "render/etherdream_sender.h"
#include "render/idn_sender.h"
#include "render/netdac_choice.h"
#include "render/netdac_discovery.h"

namespace vyr {

// dynamic_cast yields null for any other device type and for a null pointer.
Device_NetDac* AsNetDac(OutputDevice* device) { return dynamic_cast<Device_NetDac*>(device); }

// IDN units say nothing of their highest rate; this is what the laser
// projector adapters in use play.
constexpr std::uint32_t kIdnMaxPointRate = 100000;

std::unique_ptr<OutputDevice> MakeChoiceDevice(const OutputChoice& choice, int slot, const Settings& settings,
                                               DacNetwork& network, std::string_view caller) {
    const std::string prefix = std::string(caller) + ": ";
    // A DAC_BUFFER_MS of zero or less falls back to the default buffer target.
    const std::chrono::milliseconds bufferTarget{settings.DAC_BUFFER_MS > 0 ? settings.DAC_BUFFER_MS
                                                                            : Settings::kDefaultDacBufferMs};
    std::unique_ptr<OutputDevice> device;
    if (choice.kind == OutputChoice::Kind::kEtherDream) {
        const std::string name = choice.Text();
        // The device's rate cap comes from this default maximum rate, not from anything the unit
        // reports.
        EtherDreamTarget target{choice.endpoint, etherdream::kDefaultBufferCapacity, etherdream::kDefaultMaxPointRate,
                                choice.unitId, {}};
        // Only an Ether Dream named by ID gets listen endpoints. A DAC_DISCOVERY value that cannot
        // be read falls back to the defaults instead of leaving the slot without a device.
        if (!choice.unitId.empty()) {
            std::string why;
            const std::optional<DiscoverySetup> setup = ParseDiscoverySetup(settings.DAC_DISCOVERY, why);
            if (!setup) {
                LogMessage(prefix + "DAC_DISCOVERY=" + settings.DAC_DISCOVERY + " cannot be used (" + why +
                           "); Ether Dreams named by ID are looked for on every interface.");
            }
            // ParseDiscoverySetup("") always returns the defaults, so the dereference has a value.
            target.discovery = setup ? setup->etherDreamListen : ParseDiscoverySetup("", why)->etherDreamListen;
        }
        EtherDreamSenderFactory senders(network, target, name, bufferTarget);
        // nothrow new leaves `device` null on allocation failure, and the caller logs that.
        device.reset(new (std::nothrow)
                         Device_NetDac(kDeviceEtherDream, target.maxPointRate, name, senders, settings.OUTPUT_PPS));
        LogMessage(prefix + "output device " + std::to_string(slot) + " is the Ether Dream " + name + ".");
    } else if (choice.kind == OutputChoice::Kind::kIdn) {
        const std::string name = choice.Text();
        IdnSenderFactory senders(network, IdnTarget{choice.endpoint, choice.idnService}, name);
        device.reset(new (std::nothrow) Device_NetDac(kDeviceIdn, kIdnMaxPointRate, name, senders, settings.OUTPUT_PPS));
        LogMessage(prefix + "output device " + std::to_string(slot) + " is the IDN unit " + name + ".");
    } else {
        // Reached for "none"; the header rules out riya here.
        device.reset(new (std::nothrow) Device_Screen());
    }
    return device;
}

void ApplyOutputChoices(DeviceSlots& devices, const Settings& settings, DacNetwork& network) {
    // Each entry holds the choice its slot received, for later slots to compare against. Riya,
    // unreadable, duplicate and empty keys leave it empty.
    std::array<std::optional<OutputChoice>, DeviceSlots::kSlotCount> taken;
    for (int n = 0; n < DeviceSlots::kSlotCount; ++n) {
        const std::string& text = settings.OUTPUT_DEVICE[static_cast<std::size_t>(n)];
        if (text.empty()) continue;
        const std::string key = "OUTPUT_DEVICE_" + std::to_string(n + 1);
        std::string error;
        std::optional<OutputChoice> choice = ParseOutputChoice(text, error);
        // Riya keeps whatever device the slot already has.
        if (choice && choice->kind == OutputChoice::Kind::kRiya) continue;
        if (!choice) {
            LogMessage("OnInitialUpdate(): " + key + "=" + text + " cannot be used (" + error +
                       "); the slot has no output device.");
        } else {
            // Only earlier slots are compared, so the first slot naming a DAC keeps it and later
            // ones fall back to "none".
            for (int other = 0; other < n; ++other) {
                const auto& earlier = taken[static_cast<std::size_t>(other)];
                if (earlier && choice->SameDac(*earlier)) {
                    LogMessage("OnInitialUpdate(): " + key + " names the DAC of OUTPUT_DEVICE_" +
                               std::to_string(other + 1) + " (" + choice->Text() +
                               "); a DAC drives one slot only, so this slot has no output device.");
                    choice.reset();
                    break;
                }
            }
        }

        std::unique_ptr<OutputDevice>& slot = devices.slots[static_cast<std::size_t>(n)];
        // The slot's port address (PORT_BASE_ADDRESS for slot 0) stays with the slot.
        const std::int32_t basePort = slot != nullptr ? slot->basePort : 0;
        // A RIYA device is moved into `retired` instead of being destroyed; any other old device
        // is destroyed when the slot is reassigned below.
        if (slot != nullptr && AsRiya(slot.get()) != nullptr) devices.retired.push_back(std::move(slot));
        if (choice) taken[static_cast<std::size_t>(n)] = choice;
        OutputChoice none;
        none.kind = OutputChoice::Kind::kNone;
        // A key that cannot be read, or that names a duplicate DAC, becomes "none" and so gets a
        // screen device. The 0-based index `n` is what the device logs as its slot.
        slot = MakeChoiceDevice(choice.value_or(none), n, settings, network);
        if (slot != nullptr) slot->basePort = basePort;
        if (slot == nullptr) {
            LogMessage("OnInitialUpdate(): Unable to instantiate output device " + std::to_string(n) + " object.");
        }
    }
}

}  // namespace vyr
