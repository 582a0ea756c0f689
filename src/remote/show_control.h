#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/dmx_service.h"
#include "platform/host.h"
#include "platform/osc_service.h"
#include "playback/main_loop.h"
#include "remote/dmx_footprint.h"
#include "remote/osc_commands.h"
#include "remote/serial_lines.h"

namespace vyr {

// What show control calls in the view.
struct ShowControlHooks {
    // A page or cue for the live control panel, as the serial line gives them.
    std::function<void(const RemoteCommand& command)> remote;
    // A menu command or key by number, as --at runs it; false for an unknown number.
    std::function<bool(int command)> command;
    // What a control surface mirrors.
    std::function<OscStatus()> status;
};

// Network show control: OSC messages from a tablet or a show-control
// computer, and the player's eight channels of a DMX universe from a
// lighting console, drive the live control panel, the transport and the
// laser output; subscribed surfaces get the status back. Everything here
// runs on the user-interface thread: the services' threads only hand over
// what they received.
class ShowControl {
public:
    ShowControl(Host& host, const Settings& settings, LaserGate& gate, PlaybackLoop& loop, OscService& osc,
                DmxService& dmx, ShowControlHooks hooks);
    ~ShowControl() { Close(); }
    ShowControl(const ShowControl&) = delete;
    ShowControl& operator=(const ShowControl&) = delete;

    // Brings the services in line with the settings: at start-up, and when a
    // preference changes (the OSC server rebinds when its port or address
    // changed, the DMX input registers again when its universe changed).
    void Apply();
    void Close();

    // Sends the status messages for whatever changed since the last call.
    void SendStatusChanges();

    void OnOscBatch(OscBatch batch);
    void OnDmxFrame(const DmxFrame& frame);
    void OnDmxState(DmxLinkState state, const std::string& detail);

    // Status pane text ("" while both are off).
    std::string StatusText() const;
    bool OscOpen() const { return osc_.IsOpen(); }
    const std::vector<OscEndpoint>& Subscribers() const { return subscribers_; }

    static constexpr int kStatusPane = 5;
    static constexpr std::size_t kMaxSubscribers = 8;

private:
    void Carry(const OscReceived& received);
    void Subscribe(const OscEndpoint& endpoint);
    void SetBlackout(bool on);
    void SetEnabled(bool on);
    void ShowStatus();
    void Send(const OscEndpoint& to, const std::vector<OscMessage>& messages);

    Host& host_;
    const Settings& settings_;
    LaserGate& gate_;
    PlaybackLoop& loop_;
    OscService& osc_;
    DmxService& dmx_;
    ShowControlHooks hooks_;

    // What runs now, to tell a real change of the settings from none.
    int oscPort_ = 0;
    std::string oscBind_;
    std::string oscError_;
    int dmxUniverse_ = 0;
    DmxLinkState dmxState_ = DmxLinkState::kConnecting;
    bool dmxTroubleLogged_ = false;

    std::vector<OscEndpoint> subscribers_;
    std::optional<OscEndpoint> feedback_;  // OSC_FEEDBACK
    std::string feedbackText_;
    OscStatus lastStatus_;
    DmxChangeFilter dmxFilter_;
    LogRateLimit oscLog_{10, std::chrono::seconds(1)};
};

}  // namespace vyr
