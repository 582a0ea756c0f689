/*
 * Opens up to eight MIDI input devices and collects their messages in one event queue. The
 * constructor works in three passes: it reads every device's capabilities, then creates each
 * device's context and opens the device, then starts every device that opened. Start and Stop
 * empty the queue and switch TakeEvent on and off. The destructor closes the devices before it
 * frees the queue their callbacks write to.
 */
#include "remote/midi.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/log.h"

namespace vyr {

Midi::Midi(MidiService& service) : service_(service) {
    deviceCount = service_.DeviceCount();
    // With no devices there is no queue, and initialised stays 0.
    if (deviceCount == 0) {
        LogMessage("No MIDI devices currently connected.");
        return;
    }
    // If this allocation fails, no device is opened and initialised stays 0.
    queue_.reset(new (std::nothrow) MidiEventQueue());
    if (!queue_) return;

    // Devices beyond the eighth are ignored, since every per-device array here has kMaxDevices
    // entries.
    const unsigned used = std::min(deviceCount, kMaxDevices);
    for (unsigned device = 0; device < used; ++device) {
        const MidiResult result = service_.GetDeviceCaps(device, capabilities[device]);
        // A capability error is only logged; the device is still opened.
        if (result != kMidiNoError) {
            LogMessage("Midi::Midi(): Error " + std::to_string(result) +
                       "\ngetting MIDI device capabilities for device " + std::to_string(device));
        }
    }
    for (unsigned device = 0; device < used; ++device) {
        // The context holds the device number and the queue pointer handed to the callback. It is
        // freed in the destructor only after the device is closed.
        contexts_[device].reset(new (std::nothrow) DeviceContext{device, queue_.get()});
        if (!contexts_[device]) {
            LogMessage("Midi::Midi(): Can't create MIDI instance data for device " + std::to_string(device));
            // This return leaves initialised at 0. Devices opened before this point stay open
            // without being started, and the destructor closes them.
            return;
        }
        const MidiResult result = service_.Open(device, &Midi::MessageCallback, contexts_[device].get(), handles_[device]);
        if (result != kMidiNoError) {
            // A device that failed to open gets no context, and open_ stays false, so the later
            // passes and the destructor skip it.
            contexts_[device].reset();
            LogMessage("Midi::Midi(): Error " + std::to_string(result) + " while opening MIDI device " +
                       std::to_string(device));
            continue;
        }
        open_[device] = true;
        LogMessage("Midi::Midi(): MIDI device " + std::to_string(device) + " successfully opened.");
    }
    for (unsigned device = 0; device < used; ++device) {
        if (!open_[device]) continue;
        service_.Start(handles_[device]);
        LogMessage("Midi::Midi(): MIDI input started for device " + std::to_string(device));
    }
    // This is set even when some or all of the devices failed to open.
    initialised = 1;
}

Midi::~Midi() {
    for (unsigned device = 0; device < kMaxDevices; ++device) {
        if (!open_[device]) continue;
        service_.Stop(handles_[device]);
        service_.Reset(handles_[device]);
        service_.Close(handles_[device]);
        open_[device] = false;
        contexts_[device].reset();
    }
    // Only now, with every input closed, can no callback reach the ring.
    queue_.reset();
}

void Midi::Start() {
    // Emptying the queue drops events that arrived while paused.
    if (queue_) queue_->Empty();
    running = 1;
    heldNotes = 0;
}

void Midi::Stop() {
    if (queue_) queue_->Empty();
    running = 0;
    waiting = 0;
    heldNotes = 0;
}

bool Midi::TakeEvent(MidiEvent& event) {
    if (!running || !queue_) return false;
    return queue_->Take(event);
}

void Midi::MessageCallback(MidiInputMessage kind, void* context, std::uint32_t message, std::uint32_t time) {
    // Other message kinds are ignored. Error messages are queued with error set to 1.
    if (kind != MidiInputMessage::kData && kind != MidiInputMessage::kError) return;
    const auto* device = static_cast<const DeviceContext*>(context);
    if (device == nullptr || device->queue == nullptr) return;
    MidiEvent event;
    event.error = kind == MidiInputMessage::kError ? 1 : 0;
    event.device = device->device;
    event.time = time;
    // The status byte is the low byte, data1 the next byte, and data2 the third. For example,
    // message 0x00403C90 gives type 0x90, channel 0, data1 0x3C and data2 0x40.
    event.status = static_cast<std::uint8_t>(message & 0xFF);
    event.type = static_cast<std::uint8_t>(event.status & 0xF0);
    event.channel = static_cast<std::uint8_t>(event.status & 0x0F);
    event.data1 = static_cast<std::uint8_t>((message >> 8) & 0xFF);
    event.data2 = static_cast<std::uint8_t>((message >> 16) & 0xFF);
    // A note-on with velocity 0 is queued as a note-off.
    if (event.type == kMidiNoteOn && event.data2 == 0) event.type = kMidiNoteOff;
    device->queue->Append(event);
}

}  // namespace vyr
