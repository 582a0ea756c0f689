/*
 * Lets the operator choose what drives each output slot, and runs a background DAC discovery scan
 * whose finds become extra choices. StartScan starts a thread that stores its result under
 * scanMutex_ and then sets scanDone_. PollScan, called from the owning thread, joins that thread
 * and moves the result into found_, which Options lists after the fixed riya and none entries.
 * Apply parses the typed text, refuses a DAC that another slot already names, replaces the slot's
 * device and records the choice in settings_.OUTPUT_DEVICE, where an empty string means riya. The
 * destructor sets cancel_, which is passed to DiscoverDacs, and joins the thread before the
 * members it uses are destroyed.
 */
#include "panels/output_device_choice.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "core/log.h"
#include "render/device_riya.h"
#include "render/netdac_choice.h"
#include "render/netdac_setup.h"

namespace vyr {

namespace {

// Used as the prefix of log lines and passed to MakeChoiceDevice.
constexpr const char* kCaller = "OnApplyOutputDevice()";

// Strips only spaces, tabs, CR and LF from both ends: "  none\n" becomes "none", and text of
// spaces alone becomes empty.
std::string Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Slots are 0-based and keys 1-based: slot 0 is OUTPUT_DEVICE_1.
std::string KeyOf(int slot) { return "OUTPUT_DEVICE_" + std::to_string(slot + 1); }

}  // namespace

OutputDeviceChoice::OutputDeviceChoice(Settings& settings, DeviceSlots& devices, DacNetwork& network,
                                       std::chrono::milliseconds scanDuration)
    : settings_(settings), devices_(devices), network_(network), scanDuration_(scanDuration) {}

OutputDeviceChoice::~OutputDeviceChoice() {
    cancel_ = true;
    JoinScan();
}

void OutputDeviceChoice::JoinScan() {
    if (scan_.joinable()) scan_.join();
}

std::string OutputDeviceChoice::Choice(int slot) const {
    const std::string& text = settings_.OUTPUT_DEVICE[static_cast<std::size_t>(slot)];
    // An empty entry reads as riya, matching Apply, which stores an empty string for riya.
    return text.empty() ? std::string("riya") : text;
}

void OutputDeviceChoice::StartScan() {
    // A call while a scan is running is ignored; a bad DAC_DISCOVERY sets the message and starts
    // no thread.
    if (scanning_) return;
    std::string why;
    std::optional<DiscoverySetup> setup = ParseDiscoverySetup(settings_.DAC_DISCOVERY, why);
    if (!setup) {
        scanMessage_ = "DAC_DISCOVERY=" + settings_.DAC_DISCOVERY + " cannot be used (" + why + "); no scan.";
        return;
    }
    // A std::thread still joinable when it is assigned to calls std::terminate, so a finished
    // scan's thread is joined first.
    JoinScan();  // a finished scan's thread
    scanning_ = true;
    scanDone_ = false;
    scanMessage_ = "Scanning for DACs...";
    // The parsed setup is moved into the thread, which then owns its own copy.
    scan_ = std::thread([this, setup = std::move(*setup)] {
        network_.NameThread("vyr-dac-scan");
        std::vector<FoundDac> found = DiscoverDacs(network_, setup, scanDuration_, &cancel_);
        {
            const std::lock_guard<std::mutex> lock(scanMutex_);
            scanResult_ = std::move(found);
        }
        // Set only after the result is stored, so PollScan finds the result once it sees the flag.
        scanDone_ = true;
    });
}

bool OutputDeviceChoice::PollScan() {
    // False while no scan has started or while the thread is still working; once done is set, the
    // join returns quickly.
    if (!scanning_ || !scanDone_) return false;
    JoinScan();
    {
        const std::lock_guard<std::mutex> lock(scanMutex_);
        // Each scan replaces the previous finds; the clear leaves the moved-from vector empty for
        // the next scan.
        found_ = std::move(scanResult_);
        scanResult_.clear();
    }
    scanning_ = false;
    // For example, "1 DAC found.", "0 DACs found." and "3 DACs found.".
    scanMessage_ = found_.size() == 1 ? "1 DAC found." : std::to_string(found_.size()) + " DACs found.";
    return true;
}

std::vector<OutputDeviceChoice::Option> OutputDeviceChoice::Options() const {
    // riya and none always come first, then one entry per found DAC.
    std::vector<Option> options{{"riya", "the RIYA library's DAC"}, {"none", "no output"}};
    for (const FoundDac& dac : found_) options.push_back({ChoiceTextOf(dac), dac.Line()});
    return options;
}

std::string OutputDeviceChoice::Apply(int slot, std::string_view typed) {
    // An empty return means the choice was applied or was already in place; any other string is a
    // message for the operator.
    if (slot < 0 || slot >= kSlotCount) return "There is no output device " + std::to_string(slot + 1) + ".";
    const std::string text = Trimmed(typed);
    std::string error;
    const std::optional<OutputChoice> choice = ParseOutputChoice(text, error);
    if (!choice) return KeyOf(slot) + "=" + text + " cannot be used (" + error + ").";
    // Each other slot's stored choice is parsed, and one that does not parse blocks nothing.
    for (int other = 0; other < kSlotCount; ++other) {
        if (other == slot) continue;
        std::string ignored;
        const std::optional<OutputChoice> taken = ParseOutputChoice(Choice(other), ignored);
        if (taken && choice->SameDac(*taken)) {
            return choice->Text() + " already drives output device " + std::to_string(other + 1) +
                   " (" + KeyOf(other) + "); a DAC drives one slot only.";
        }
    }
    std::string ignored;
    const std::optional<OutputChoice> current = ParseOutputChoice(Choice(slot), ignored);
    // Choosing what the slot already has changes nothing, and the running device is left
    // untouched.
    if (current && current->Text() == choice->Text()) return {};

    const auto index = static_cast<std::size_t>(slot);
    std::unique_ptr<OutputDevice>& device = devices_.slots[index];
    // The slot's port address (PORT_BASE_ADDRESS for slot 0) stays with the slot.
    const std::int32_t basePort = device != nullptr ? device->basePort : 0;
    if (device != nullptr) {
        device->BlankOutput(settings_.INVERT_BLANKING, settings_.COLOR_MODE);
        // Closing a RIYA device would close the library under the other RIYA
        // slots: it waits, dark, until it is chosen again or the program ends.
        if (AsRiya(device.get()) != nullptr) devices_.retired.push_back(std::move(device));
        // A network DAC's device sends dark points, stops the DAC and closes
        // the connection as it goes.
        device.reset();
    }

    // A riya choice takes back the RIYA device retired from this slot; a slot that never had one
    // gets the same device as a none choice.
    if (choice->kind == OutputChoice::Kind::kRiya) {
        // The slot's own RIYA device if it had one, else what start-up gives
        // a slot without a RIYA DAC.
        const auto own = std::find_if(devices_.retired.begin(), devices_.retired.end(), [slot](const auto& retired) {
            const Device_RIYA* riya = AsRiya(retired.get());
            return riya != nullptr && riya->deviceNumber == slot;
        });
        if (own != devices_.retired.end()) {
            device = std::move(*own);
            devices_.retired.erase(own);
        } else {
            OutputChoice none;
            none.kind = OutputChoice::Kind::kNone;
            device = MakeChoiceDevice(none, slot, settings_, network_, kCaller);
        }
    } else {
        device = MakeChoiceDevice(*choice, slot, settings_, network_, kCaller);
    }
    // The setting is written before the device is checked, so a failed device still leaves the
    // choice recorded, with the slot empty.
    settings_.OUTPUT_DEVICE[index] = choice->kind == OutputChoice::Kind::kRiya ? std::string() : choice->Text();
    if (device == nullptr) {
        LogMessage(std::string(kCaller) + ": Unable to instantiate output device " + std::to_string(slot) + " object.");
        return "Output device " + std::to_string(slot + 1) + " could not be made.";
    }
    // The old device's port is kept, and a slot that had no device gives 0. The new device is set
    // to the output rate, and for RIYA also the point period, then blanked before use.
    device->basePort = basePort;
    SetupFullRange(*device);
    device->SetOutputRate(settings_.OUTPUT_PPS);
    if (Device_RIYA* riya = AsRiya(device.get())) riya->SetPointPeriodFromPps(settings_.OUTPUT_PPS);
    device->BlankOutput(settings_.INVERT_BLANKING, settings_.COLOR_MODE);
    LogMessage(std::string(kCaller) + ": " + KeyOf(slot) + " is now " + choice->Text() + ".");
    return {};
}

}  // namespace vyr
