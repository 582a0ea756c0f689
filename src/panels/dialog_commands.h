#pragma once

#include <memory>
#include <string>
#include <vector>

#include "abstract/abstract_control.h"
#include "core/settings.h"
#include "panels/dialog_windows.h"
#include "panels/port_selection.h"
#include "panels/preferences.h"
#include "platform/host.h"
#include "render/device_setup.h"

namespace vyr {

// The view's dialogs: the preference sheets (any number at once), "Select
// Base Address", About and the one abstract control panel. It owns their
// state and, where the front end has windows, their windows; closing it
// closes every window before the state goes.
class DialogCommands {
public:
    // The dialogs change `settings` and the devices in `devices`; `timer` is
    // the display timer the Display Timer page changes; `com` is the serial
    // port as the COM settings page reaches it; `windows` makes the windows
    // (null: none); `random` draws the abstract panel's channel rates;
    // `durability` syncs the definition files the abstract panel saves;
    // `dacNetwork` lets the Output page choose network DACs.
    DialogCommands(Host& host, Settings& settings, DeviceSlots& devices, DisplayTimer& timer,
                   ComSettingsControl& com, std::string programDirectory, DialogWindowFactory* windows,
                   RandomSource random, FileDurability durability = {},
                   ShowControlSettingsControl* showControl = nullptr, DacNetwork* dacNetwork = nullptr)
        : host_(host),
          settings_(settings),
          devices_(devices),
          timer_(timer),
          com_(com),
          programDirectory_(std::move(programDirectory)),
          windows_(windows),
          random_(std::move(random)),
          durability_(durability),
          showControl_(showControl),
          dacNetwork_(dacNetwork) {}
    ~DialogCommands() { CloseAll(); }
    DialogCommands(const DialogCommands&) = delete;
    DialogCommands& operator=(const DialogCommands&) = delete;

    // Preferences (32815), Select Port (30320) and About (57664).
    void OnOptionsPreferences();
    void OnOptionsSelectport();
    void OnAppAbout();

    // An abstract track took the focus: the panel opens if it is closed,
    // comes up and shows the track.
    void OnFocusAbstract(Abstract& track);
    // Another kind of track took the focus, or other content was opened, or
    // the track list closed: an open panel shows zeros.
    void ResetAbstractControl();
    // A track leaves the track list: a panel editing it lets go of it.
    void OnTrackRemoved(const Track& track);
    // CLOSE or the panel's close box.
    void CloseAbstractControl();
    CAbstractControl* abstractControl() const { return abstractControl_.get(); }

    // The open preference sheets, oldest first.
    std::vector<CPreferenceSheet*> Sheets() const;
    // The sheet's window was closed.
    void ClosePreferences(const CPreferenceSheet* sheet);

    // Every window down and every dialog's state gone.
    void CloseAll();

private:
    struct OpenSheet {
        std::unique_ptr<CPreferenceSheet> sheet;
        std::unique_ptr<DialogWindow> window;
    };

    Host& host_;
    Settings& settings_;
    DeviceSlots& devices_;
    DisplayTimer& timer_;
    ComSettingsControl& com_;
    const std::string programDirectory_;
    DialogWindowFactory* windows_;
    RandomSource random_;
    FileDurability durability_;
    ShowControlSettingsControl* showControl_;
    DacNetwork* dacNetwork_;

    std::vector<OpenSheet> sheets_;
    std::unique_ptr<CAbstractControl> abstractControl_;
    std::unique_ptr<DialogWindow> abstractWindow_;
};

}  // namespace vyr
