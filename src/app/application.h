#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/orbit3d_view.h"
#include "core/player_paths.h"
#include "platform/dac_network.h"
#include "platform/host.h"
#include "platform/midi_service.h"
#include "platform/null/dac_network_null.h"
#include "platform/null/serial_port_null.h"
#include "platform/serial_port.h"
#include "platform/shared_library.h"
#include "platform/show_control_services.h"

namespace vyr {

// The application start routine and the closing of the main window, shared
// by both front ends. The front end supplies the host (its window or its
// virtual clock) and the platform services, then feeds the view.
class Application {
public:
    // `paths` names the folders of the configuration, the log and the font.
    // `liveWindows` puts up the live control panel's window; null without
    // windows. `serialPort`, the remote-control port, must outlive the
    // application; without one the player runs as with no serial port present.
    // `dacNetwork` reaches the network DACs; without it none can be reached.
    Application(Host& host, SharedLibraryLoader& libraries, MidiService& midi, FileDurability durability,
                PlayerPaths paths, LiveControlWindowFactory* liveWindows = nullptr,
                SerialPort* serialPort = nullptr, ShowControlServices showControl = {},
                DacNetwork* dacNetwork = nullptr)
        : host_(host),
          libraries_(libraries),
          midi_(midi),
          durability_(durability),
          paths_(std::move(paths)),
          liveWindows_(liveWindows),
          serialPort_(serialPort != nullptr ? *serialPort : noSerialPort_),
          showControl_(showControl),
          dacNetwork_(dacNetwork != nullptr ? *dacNetwork : noDacNetwork_) {}
    ~Application() { Close(); }
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the log, parses the program's command line (`words`, without the
    // program name), creates the view and runs its first update. Returns false
    // when the program must end at once; the view is then gone.
    bool Start(const std::vector<std::string>& words);

    // The main window closes: the view's shutdown runs.
    void Close() { view_.reset(); }

    COrbit3DView* View() { return view_.get(); }
    // The front end's maker of dialog windows (none by default); set before Start.
    void SetDialogWindows(DialogWindowFactory* windows) { dialogWindows_ = windows; }
    // The front end's --osc-port and --dmx-universe; set before Start.
    void SetShowControlOverrides(std::optional<std::int32_t> oscPort, std::optional<std::int32_t> dmxUniverse) {
        oscPortOverride_ = oscPort;
        dmxUniverseOverride_ = dmxUniverse;
    }
    const std::string& ProgramDirectoryPath() const { return paths_.configDirectory; }

private:
    Host& host_;
    SharedLibraryLoader& libraries_;
    MidiService& midi_;
    FileDurability durability_;
    const PlayerPaths paths_;
    LiveControlWindowFactory* liveWindows_;
    NullSerialPort noSerialPort_;
    SerialPort& serialPort_;
    ShowControlServices showControl_;
    std::optional<std::int32_t> oscPortOverride_;
    std::optional<std::int32_t> dmxUniverseOverride_;
    NullDacNetwork noDacNetwork_;
    DacNetwork& dacNetwork_;
    CommandLineOptions commandLine_;
    DialogWindowFactory* dialogWindows_ = nullptr;
    std::unique_ptr<COrbit3DView> view_;
};

}  // namespace vyr
