/*
 * Connects the OSC and DMX remote inputs to the player. Apply reconciles both services with the
 * settings, reopening only what changed. Incoming data arrives through the callbacks registered
 * there: OnOscBatch, OnDmxFrame and OnDmxState. Commands are passed to hooks_.remote or
 * hooks_.command, or set the LaserGate. SendStatusChanges compares hooks_.status() with
 * lastStatus_ and sends only the differences to subscribers and the feedback endpoint. The status
 * pane shows the OSC port and the DMX link state.
 */
#include "remote/show_control.h"

#include "core/command_numbers.h"
#include "core/log.h"

namespace vyr {

namespace {

std::string EndpointText(const std::string& host, int port) {
    // Brackets a host that contains ':' so the port can still be told apart: "::1" and 9000 give
    // "[::1]:9000", the form ParseOscEndpoint reads back.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

ShowControl::ShowControl(Host& host, const Settings& settings, LaserGate& gate, PlaybackLoop& loop, OscService& osc,
                         DmxService& dmx, ShowControlHooks hooks)
    : host_(host), settings_(settings), gate_(gate), loop_(loop), osc_(osc), dmx_(dmx), hooks_(std::move(hooks)) {}

void ShowControl::Apply() {
    int port = settings_.OSC_PORT;
    // An out-of-range port is logged and treated as 0, which keeps OSC closed.
    if (port < 0 || port > 65535) {
        LogMessage("OpenShowControl(): Invalid OSC port " + std::to_string(port) + "; OSC stays off.");
        port = 0;
    }
    // The OSC port is reopened when the port or bind address changes. A configured port whose open
    // failed is retried on each Apply. Subscribers are forgotten along with the old socket.
    if (port != oscPort_ || settings_.OSC_BIND != oscBind_ || (port != 0 && !osc_.IsOpen())) {
        osc_.Close();
        subscribers_.clear();
        oscPort_ = port;
        oscBind_ = settings_.OSC_BIND;
        oscError_.clear();
        if (port != 0) {
            const std::string error = osc_.Open(oscBind_, port, [this](OscBatch batch) { OnOscBatch(std::move(batch)); });
            if (error.empty()) {
                LogMessage("OpenShowControl(): OSC server listening on " + EndpointText(oscBind_, port) + ".");
            } else {
                oscError_ = error;
                LogMessage("OpenShowControl(): Unable to open the OSC port " + EndpointText(oscBind_, port) + ": " +
                           error);
            }
        }
    }
    if (settings_.OSC_FEEDBACK != feedbackText_) {
        feedbackText_ = settings_.OSC_FEEDBACK;
        feedback_.reset();
        OscEndpoint endpoint;
        if (ParseOscEndpoint(feedbackText_, endpoint)) {
            // feedback_ was reset above, so pending changes go to subscribers only, and
            // lastStatus_ is brought up to date. The new endpoint then gets the full current
            // status rather than a difference.
            SendStatusChanges();
            feedback_ = endpoint;
            if (osc_.IsOpen()) Send(endpoint, OscStatusMessages(lastStatus_, lastStatus_, true));
        } else if (!feedbackText_.empty()) {
            LogMessage("OpenShowControl(): Invalid OSC feedback address " + feedbackText_ + " (host:port expected).");
        }
    }

    // A universe of 0 or below means DMX is off.
    const int universe = settings_.DMX_UNIVERSE > 0 ? settings_.DMX_UNIVERSE : 0;
    if (universe != dmxUniverse_) {
        dmx_.Close();
        dmxUniverse_ = universe;
        // The filter and the trouble flag start afresh for the new universe, and the link counts
        // as connecting until OnDmxState reports otherwise.
        dmxFilter_ = DmxChangeFilter{};
        dmxState_ = DmxLinkState::kConnecting;
        dmxTroubleLogged_ = false;
        if (universe != 0) {
            dmx_.Open(static_cast<unsigned>(universe),
                      DmxHandlers{[this](const DmxFrame& frame) { OnDmxFrame(frame); },
                                  [this](DmxLinkState state, const std::string& detail) { OnDmxState(state, detail); }});
        }
    }
    ShowStatus();
}

// Zeroing oscPort_ and dmxUniverse_ makes the next Apply reopen whatever the settings ask for. It
// also makes DMX callbacks that still arrive return early.
void ShowControl::Close() {
    osc_.Close();
    dmx_.Close();
    oscPort_ = 0;
    dmxUniverse_ = 0;
    subscribers_.clear();
}

void ShowControl::OnOscBatch(OscBatch batch) {
    // One timestamp serves the whole batch. Each malformed packet is one Write, so a flood of them
    // is throttled by oscLog_.
    const auto now = LogRateLimit::Clock::now();
    for (std::uint64_t i = 0; i < batch.malformed; ++i) {
        oscLog_.Write("OnOscMessage(): Malformed OSC packet received.", now);
    }
    if (batch.dropped > 0) {
        oscLog_.Write("OnOscMessage(): " + std::to_string(batch.dropped) + " OSC messages dropped (too many at once).",
                      now);
    }
    for (const OscReceived& received : batch.messages) Carry(received);
    // Status changes go out once, after every message of the batch has been carried out.
    SendStatusChanges();
}

void ShowControl::Carry(const OscReceived& received) {
    const OscCommand command = ParseOscCommand(received.message);
    switch (command.action) {
        case OscAction::kNothing: break;
        case OscAction::kInvalid: oscLog_.Write(command.error, LogRateLimit::Clock::now()); break;
        case OscAction::kPage: hooks_.remote(RemoteCommand{kRemotePage, command.first}); break;
        case OscAction::kCue: hooks_.remote(RemoteCommand{kRemoteCue, command.first}); break;
        // The page is selected before the button is pressed, so the button belongs to the new
        // page.
        case OscAction::kPageCue:
            hooks_.remote(RemoteCommand{kRemotePage, command.first});
            hooks_.remote(RemoteCommand{kRemoteCue, command.second});
            break;
        case OscAction::kCommand:
            // The command hook returns false for a number it does not know, and that is logged
            // through the rate limit.
            if (!hooks_.command(command.first)) {
                oscLog_.Write("OnOscMessage(): No such command " + std::to_string(command.first),
                              LogRateLimit::Clock::now());
            }
            break;
        case OscAction::kPlay: hooks_.command(kCmdPlay); break;
        case OscAction::kPause: hooks_.command(kCmdPause); break;
        case OscAction::kRewind: hooks_.command(kCmdRewindScript); break;
        case OscAction::kBlackout: SetBlackout(command.on); break;
        case OscAction::kSubscribe: Subscribe(received.from); break;
        // std::erase removes every equal entry; an unknown sender changes nothing.
        case OscAction::kUnsubscribe: std::erase(subscribers_, received.from); break;
    }
}

void ShowControl::Subscribe(const OscEndpoint& endpoint) {
    // An endpoint without a port or host is ignored.
    if (endpoint.port <= 0 || endpoint.host.empty()) return;
    // Those who follow already hear of anything new first, so that the whole
    // status below is the one in force.
    SendStatusChanges();
    const bool known = std::find(subscribers_.begin(), subscribers_.end(), endpoint) != subscribers_.end();
    if (!known) {
        // The oldest subscriber makes room: a surface that restarted comes back from a new port.
        if (subscribers_.size() >= kMaxSubscribers) subscribers_.erase(subscribers_.begin());
        subscribers_.push_back(endpoint);
    }
    Send(endpoint, OscStatusMessages(lastStatus_, lastStatus_, true));
}

void ShowControl::SendStatusChanges() {
    // Without an open socket or a status hook nothing is sent and lastStatus_ stays as it was. A
    // later call then sends the accumulated difference.
    if (!osc_.IsOpen() || !hooks_.status) return;
    const OscStatus now = hooks_.status();
    if (now == lastStatus_) return;
    const std::vector<OscMessage> messages = OscStatusMessages(lastStatus_, now, false);
    // lastStatus_ is updated before sending, so a Send that reenters sees the new state.
    lastStatus_ = now;
    for (const OscEndpoint& subscriber : subscribers_) Send(subscriber, messages);
    if (feedback_) Send(*feedback_, messages);
}

void ShowControl::Send(const OscEndpoint& to, const std::vector<OscMessage>& messages) {
    for (const OscMessage& message : messages) osc_.Send(to, message);
}

void ShowControl::SetBlackout(bool on) {
    const bool wasBlanked = gate_.Blanked();
    gate_.blackout = on;
    // Going dark is immediate, not at the next frame.
    if (!wasBlanked && gate_.Blanked()) loop_.BlankAllDevices();
}

void ShowControl::SetEnabled(bool on) {
    const bool wasBlanked = gate_.Blanked();
    gate_.disabled = !on;
    if (!wasBlanked && gate_.Blanked()) loop_.BlankAllDevices();
}

void ShowControl::OnDmxFrame(const DmxFrame& frame) {
    // Frames that arrive after Close, or while DMX is off, are ignored.
    if (dmxUniverse_ == 0) return;
    const std::optional<DmxFootprintValues> values =
        FootprintOf(frame.channels.data(), frame.size, settings_.DMX_START_CHANNEL);
    // A frame for which FootprintOf gives no values is ignored.
    if (!values) return;
    const DmxActions actions = dmxFilter_.Take(*values);
    if (actions.dimmer) gate_.dimmer = *actions.dimmer;
    if (actions.enabled) SetEnabled(*actions.enabled);
    if (actions.speed) loop_.SetSpeed(*actions.speed);
    // Page comes before cue so that a cue arriving in the same frame presses a button on the new
    // page.
    if (actions.page) hooks_.remote(RemoteCommand{kRemotePage, *actions.page});
    if (actions.cue) hooks_.remote(RemoteCommand{kRemoteCue, *actions.cue});
    // Status goes out only when the frame changed something.
    if (actions.Any()) SendStatusChanges();
}

void ShowControl::OnDmxState(DmxLinkState state, const std::string& detail) {
    if (dmxUniverse_ == 0) return;
    const DmxLinkState before = dmxState_;
    dmxState_ = state;
    const std::string suffix = detail.empty() ? "" : " (" + detail + ")";
    switch (state) {
        case DmxLinkState::kConnected:
            LogMessage("OnDmxState(): Receiving DMX universe " + std::to_string(dmxUniverse_) + " from olad.");
            dmxTroubleLogged_ = false;
            break;
        case DmxLinkState::kLost:
        case DmxLinkState::kConnecting:
            // One line per outage, however often the reconnection is tried.
            if (!dmxTroubleLogged_ || before == DmxLinkState::kConnected) {
                LogMessage(before == DmxLinkState::kConnected
                               ? "OnDmxState(): Lost the connection to olad" + suffix +
                                     "; the show goes on and the player reconnects when it returns."
                               : "OnDmxState(): Unable to reach olad" + suffix +
                                     "; the show goes on and the player keeps trying.");
                dmxTroubleLogged_ = true;
            }
            // The first report after kConnected is stored as kLost so the pane shows "olad lost".
            // A further kConnecting report is stored as it comes, and the pane then shows "no
            // olad".
            if (before == DmxLinkState::kConnected) dmxState_ = DmxLinkState::kLost;
            break;
    }
    ShowStatus();
}

std::string ShowControl::StatusText() const {
    std::string text;
    // "OSC: failed" marks a configured port whose socket is not open. A full example: "OSC: 8000
    // DMX: 1 (no olad)".
    if (oscPort_ != 0) text = osc_.IsOpen() ? "OSC: " + std::to_string(osc_.Port()) : "OSC: failed";
    if (dmxUniverse_ != 0) {
        if (!text.empty()) text += "  ";
        text += "DMX: " + std::to_string(dmxUniverse_);
        if (dmxState_ == DmxLinkState::kConnecting) text += " (no olad)";
        if (dmxState_ == DmxLinkState::kLost) text += " (olad lost)";
    }
    return text;
}

void ShowControl::ShowStatus() { host_.SetStatusPane(kStatusPane, StatusText()); }

}  // namespace vyr
