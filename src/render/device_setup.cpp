/*
 * Builds and configures the output slots at start-up and blanks and releases them at shutdown.
 * CreateOutputDevices always tries a RIYA device in slot 0; its RiyaInit opens the library and
 * counts the DACs. The later slots get a RIYA device for each further DAC and a screen device
 * otherwise, and a separate screen device is made as well. ConfigureOutputDevices depends on
 * riyaCount from that step: it sets the transforms and rate of the configured slots, initialises
 * the extra RIYA devices without reopening, and blanks each one.
 */
#include "render/device_setup.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/log.h"
#include "render/device_netdac.h"

namespace vyr {

namespace {

constexpr float kWindowMin = -32767.0f;
constexpr float kWindowMax = 32766.0f;

}  // namespace

// Maps the window onto the device's whole coordinate range through a unit viewport.
void SetupFullRange(OutputDevice& device) {
    device.SetDeviceViewport(device.minCoord, device.maxCoord, device.minCoord, device.maxCoord);
    device.SetWindow(kWindowMin, kWindowMax, kWindowMin, kWindowMax);
    device.SetViewport(0.0f, 1.0f, 0.0f, 1.0f);
}

// Gives null for a null pointer or for any device that is not a Device_RIYA.
Device_RIYA* AsRiya(OutputDevice* device) { return dynamic_cast<Device_RIYA*>(device); }

void CreateOutputDevices(DeviceSlots& devices, SharedLibraryLoader& loader) {
    // Stays 0 when the first device cannot be made or initialised, so every later slot gets a
    // screen device.
    devices.riyaCount = 0;
    // Devices are made without throwing so that a failed allocation is
    // reported and leaves its slot empty.
    auto* first = new (std::nothrow) Device_RIYA(0, loader);
    devices.slots[0].reset(first);
    if (first != nullptr) {
        if (first->RiyaInit(false) == 1) {
            devices.riyaCount = first->deviceCount;
        } else {
            LogMessage("OnInitialUpdate(): Unable to initialize first RIYA device.");
        }
    }
    for (int n = 1; n < DeviceSlots::kSlotCount; ++n) {
        // With 3 DACs found, slots 1 and 2 get RIYA devices and the rest get screen devices.
        if (devices.riyaCount > n) {
            devices.slots[n].reset(new (std::nothrow) Device_RIYA(static_cast<std::uint16_t>(n), loader));
        } else {
            devices.slots[n].reset(new (std::nothrow) Device_Screen());
        }
    }
    for (int n = 0; n < DeviceSlots::kSlotCount; ++n) {
        if (devices.slots[n] == nullptr) {
            LogMessage("OnInitialUpdate(): Unable to instantiate output device " + std::to_string(n) + " object.");
        }
    }
    devices.screen.reset(new (std::nothrow) Device_Screen());
    if (devices.screen == nullptr) LogMessage("OnInitialUpdate(): Unable to instantiate screen object.");
}

void SetupInitialTransforms(DeviceSlots& devices) {
    // Only slot 0 and the screen get transforms here; ConfigureOutputDevices sets up the other
    // slots.
    if (OutputDevice* selected = devices.slots[0].get()) SetupFullRange(*selected);
    if (devices.screen != nullptr) {
        devices.screen->SetWindow(kWindowMin, kWindowMax, kWindowMin, kWindowMax);
        devices.screen->SetViewport(0.0f, 1.0f, 0.0f, 1.0f);
    }
}

void ConfigureOutputDevices(DeviceSlots& devices, const Settings& settings) {
    // As many slots as DACs were found (one when none was), but never more
    // slots than there are: the library may report more DACs than that.
    const int configured = std::min(std::max(devices.riyaCount, 1), DeviceSlots::kSlotCount);
    int riyaSetUp = 0;
    for (int n = 0; n < DeviceSlots::kSlotCount; ++n) {
        OutputDevice* device = devices.slots[n].get();
        if (device == nullptr) continue;
        // A network DAC configures itself wherever it sits.
        const bool network = dynamic_cast<Device_NetDac*>(device) != nullptr;
        if (n >= configured && !network) continue;
        SetupFullRange(*device);
        device->SetOutputRate(settings.OUTPUT_PPS);
        if (Device_RIYA* riya = AsRiya(device); riya != nullptr && riyaSetUp < devices.riyaCount) {
            riya->SetPointPeriodFromPps(settings.OUTPUT_PPS);
            // The first device opened the library and the DACs already.
            if (riyaSetUp > 0 && riya->RiyaInit(true) != 1) {
                LogMessage("OnInitialUpdate(): Unable to initialize for RIYA card.");
            }
            ++riyaSetUp;
        }
        device->BlankOutput(settings.INVERT_BLANKING, settings.COLOR_MODE);
    }
}

void ApplyOutputRate(DeviceSlots& devices, std::int32_t pointsPerSecond) {
    for (std::unique_ptr<OutputDevice>& device : devices.slots) {
        // A RIYA device gets the rate only as a point period; SetOutputRate is not called on it.
        if (Device_RIYA* riya = AsRiya(device.get())) {
            riya->SetPointPeriodFromPps(pointsPerSecond);
        } else if (device) {
            device->SetOutputRate(pointsPerSecond);
        }
    }
}

void ReleaseOutputDevices(DeviceSlots& devices, const Settings& settings) {
    for (std::unique_ptr<OutputDevice>& slot : devices.slots) {
        if (slot == nullptr) continue;
        slot->BlankOutput(settings.INVERT_BLANKING, settings.COLOR_MODE);
        if (Device_RIYA* riya = AsRiya(slot.get()); riya != nullptr && riya->initialized == 1) {
            // Called only on a device whose RiyaInit succeeded, after it has been blanked; reset
            // then runs the destructor.
            riya->RiStopShow(2);
        }
        slot.reset();
    }
    for (std::unique_ptr<OutputDevice>& retired : devices.retired) {
        // Retired entries are dereferenced without a null check, so each one must hold a device.
        retired->BlankOutput(settings.INVERT_BLANKING, settings.COLOR_MODE);
        retired.reset();
    }
    devices.retired.clear();
}

}  // namespace vyr
