// Plays arbitrary bytes as a show script for a few display ticks in a whole
// view: a player with an ILDA, an abstract and a text track loaded from a
// temporary content directory, a host that only counts what it is asked to
// do, and no DAC. Halfway the script is rewound, as Ctrl+R does.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/main_window.h"
#include "app/orbit3d_view.h"
#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/null/dac_network_null.h"
#include "platform/null/midi_service_null.h"
#include "platform/null/serial_port_null.h"
#include "platform/null/shared_library_null.h"
#include "playback/main_loop.h"
#include "support/ilda_bytes.h"

namespace {

using namespace vyr;

class CountingCanvas final : public Canvas {
public:
    int Width() const override { return 610; }
    int Height() const override { return 435; }
    void SetPen(Rgb, int) override { ++calls; }
    void SetBrush(Rgb) override { ++calls; }
    void ReleaseBrush() override { ++calls; }
    void MoveTo(int, int) override { ++calls; }
    void LineTo(int, int) override { ++calls; }
    void Ellipse(int, int, int, int) override { ++calls; }
    void Rectangle(int, int, int, int) override { ++calls; }
    void Polygon(const CanvasPoint*, int count) override {
        if (count < 0) std::abort();
        ++calls;
    }
    void FillRect(int, int, int, int, Rgb) override { ++calls; }
    void BeginOffscreen(int width, int height) override {
        if (width < 0 || height < 0) std::abort();
        ++calls;
    }
    void EndOffscreen(int, int) override { ++calls; }
    void Present() override { ++calls; }
    long calls = 0;
};

// Writes down how often it was used; timers are only remembered.
class CountingHost final : public Host {
public:
    void SetStatusPane(int pane, const std::string&) override {
        if (pane < 0 || pane > 6) std::abort();  // the five, show control's and the DACs'
    }
    void MessageBox(const std::string& text, MessageIcon) override {
        if (text.empty()) std::abort();
        ++messages;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void SetDocumentTitle(const std::string&) override {}
    bool SetTimer(int, int) override { return true; }
    void KillTimer(int) override {}
    void PostToUiThread(std::function<void()> work) override { work(); }
    Canvas* PreviewCanvas() override { return &canvas; }
    std::optional<ScreenRect> MainWindowRect() const override { return std::nullopt; }
    void MoveMainWindow(const ScreenRect&) override {}

    CountingCanvas canvas;
    long messages = 0;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

bool Contains(const std::uint8_t* data, std::size_t size, const char* word) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    return text.find(word) != std::string_view::npos;
}

struct Player {
    Player() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyr-fuzz-cts-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        home = pattern;
        const std::string assets = VYR_ASSETS_DIR;
        std::filesystem::copy_file(assets + "/default_font.ild", home + "/default_font.ild");
        std::filesystem::copy_file(assets + "/default_font.ild", home + "/font.ild");
        std::filesystem::copy_file(assets + "/demo.abs", home + "/demo.abs");
        WriteFile(home + "/square.ild", test::SquareIlda(3));
        WriteFile(home + "/hello.txt", "Hello, world\n");
        WriteFile(home + "/reset.cts", "VYR_PLAYER_SCRIPT STF 0 JD 0");
        Settings settings;
        settings.CONTENT_DIRECTORY_NAME = home + "/";
        settings.DISPLAY_LASER = 1;
        if (!WriteConfiguration(home + "/" + kConfigurationFileName, settings)) std::abort();
        view = std::make_unique<COrbit3DView>(host, libraries, midi, FileDurability{}, home, home + "/default_font.ild",
                                              commandLine, serialPort, dacNetwork);
        view->OnInitialUpdate();
        // Loops that never yield hand the tick back soon.
        view->interpreter().maxCommandsPerCall = 200;
    }

    CountingHost host;
    NullLibraryLoader libraries;
    NullMidiService midi;
    NullSerialPort serialPort;
    NullDacNetwork dacNetwork;
    CommandLineOptions commandLine;
    std::string home;
    std::unique_ptr<COrbit3DView> view;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Player player;
    // A global delay times a track delay is a busy wait per point that the
    // operator asked for; it proves nothing here but slowness.
    if (Contains(data, size, "SGD") && Contains(data, size, "STD")) return 0;

    COrbit3DView& view = *player.view;
    view.OnFileCloseTrackList();
    FileCommands& files = view.files();
    // The fonts outlive every input; the default one is chosen again so that
    // the text file can be opened.
    files.Open(kCmdOpenCts, player.home + "/reset.cts");
    view.OnDisplayPlay();
    view.OnTimer(DISPLAY_TIMER);
    view.OnFileCloseTrackList();
    files.Open(kCmdOpenIlda, player.home + "/square.ild");
    files.Open(kCmdOpenAbs, player.home + "/demo.abs");
    files.Open(kCmdOpenText, player.home + "/hello.txt");
    if (view.tracks().GetTrack(3) == nullptr) std::abort();

    const std::string script = player.home + "/fuzz.cts";
    WriteFile(script, std::string(reinterpret_cast<const char*>(data), size));
    files.Open(kCmdOpenCts, script);
    view.OnDisplayPlay();
    for (int tick = 0; tick < 12; ++tick) {
        if (tick == 6) view.OnCommand(kCmdRewindScript);
        view.OnTimer(DISPLAY_TIMER);
    }
    // Whatever the script did, the tracks it left are whole and in the slots.
    for (int slot = 1; slot <= 4; ++slot) {
        const Track* track = view.tracks().GetTrack(slot);
        if (track == nullptr) continue;
        if (track->trackType < kTrackFrameSequence || track->trackType > kTrackTextScroll) std::abort();
        if (!(track->settings.colorFactor >= 0.0f && track->settings.colorFactor <= 1.0f)) std::abort();
    }
    if (view.script().playing && !view.script().StreamPresent()) std::abort();
    return 0;
}
