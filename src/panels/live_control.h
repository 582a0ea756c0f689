#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "panels/live_control_window.h"
#include "platform/host.h"
#include "playback/main_loop.h"
#include "render/play_state.h"
#include "content/script_state.h"
#include "content/script_stream.h"

namespace vyr {

// One button of a live page: its script, read when the live control file was
// loaded, and its label.
struct LiveButton {
    std::unique_ptr<ScriptStream> stream;
    std::string label;
};

struct LivePage {
    static constexpr int kButtons = 48;
    std::array<std::unique_ptr<LiveButton>, kButtons> buttons;
    std::uint16_t selectedButton = 0;  // pressed last on this page, 0 = none
};

// Ends the current show script; an empty text ends it silently.
using StopScriptFunction = std::function<void(std::string_view text)>;

// The live control panel: 48 buttons on each of 12 pages, each firing a show
// script, plus three global playback settings. This is the panel's state and
// behaviour; a front end's window only shows it and passes clicks on. Keys,
// MIDI and the serial line end in the same PressButton and SelectPage.
class CLiveControl {
public:
    static constexpr int kPages = 12;
    static constexpr int kButtons = LivePage::kButtons;

    // Limits of the live control file's tokens.
    static constexpr std::size_t kMaxNumberToken = 19;
    static constexpr std::size_t kMaxHeader = 99;
    static constexpr std::size_t kMaxLabel = 99;
    static constexpr std::size_t kMaxPath = 299;

    // `settings`: the content directory scripts are found in, and the fade and
    // frame repeat settings the sliders write. `script`, `play`: the view's
    // script stream and its flags, which a press takes over. `loop`: clears the
    // preview and darkens the devices on a press. `stopScript` ends the
    // current script when the panel closes.
    CLiveControl(Host& host, Settings& settings, ScriptState& script, PlayState& play, PlaybackLoop& loop,
                 StopScriptFunction stopScript);
    ~CLiveControl();
    CLiveControl(const CLiveControl&) = delete;
    CLiveControl& operator=(const CLiveControl&) = delete;

    // Reads a live control file into the pages; true when the whole file was
    // read. Buttons read before a failure stay in the table.
    bool ReadCLVFile(const std::string& path);

    // Button n (1..48) of the current page makes its script the view's.
    void PressButton(int n);
    // Shows page n (1..12).
    void SelectPage(int n);
    // Tab and Shift+Tab: the next or previous declared page.
    void NextPage();
    void PreviousPage();
    // Releases every button record and greys out every button; the page
    // flags, the current page and each page's selection stay.
    void ClearButtons();
    // The close button or the window's close box: the script stops and the
    // buttons go; the owner then drops the panel.
    void OnClose();

    // The window is created: the sliders and their edits take the settings.
    void LoadGlobalSettings();
    // A slider moved: all three positions are read again.
    void OnSliders(int fadeInPosition, int fadeOutPosition, int frameRepeatPosition);
    // A right click on the window's frame or caption.
    void OnNcRButtonDown() const;

    void AttachWindow(std::unique_ptr<LiveControlWindow> window);
    void Refresh();

    // Slider positions for a value and back. Fade sliders run 1..100, the
    // frame repeat slider 0..101 with -1 at the bottom.
    static int FadePosition(std::int64_t value);
    static int FrameRepeatPosition(std::int64_t value);
    int FadeInPosition() const { return FadePosition(fadeIn); }
    int FadeOutPosition() const { return FadePosition(fadeOut); }
    int FrameRepeatPositionNow() const { return FrameRepeatPosition(frameRepeat); }

    const LiveButton* Button(int page, int button) const;

    std::uint16_t currentPage = 0;
    std::uint16_t queButton = 0;
    std::array<int, kPages> pageEnabled{};
    std::string labelText;
    std::uint32_t fadeIn = 1;
    std::uint32_t fadeOut = 1;
    std::int32_t frameRepeat = 0;
    std::int16_t newSelection = 0;

    // What the window shows: buttons of the current page and page buttons,
    // enabled or greyed, pushed in or not.
    std::array<bool, kButtons> buttonEnabled{};
    std::array<bool, kButtons> buttonPushed{};
    std::array<bool, kPages> pageButtonEnabled{};
    std::array<bool, kPages> pageButtonPushed{};

private:
    // Lets go of a record; the view never keeps a stream that is gone.
    void Discard(std::unique_ptr<LiveButton>& slot);

    Host& host_;
    Settings& settings_;
    ScriptState& script_;
    PlayState& play_;
    PlaybackLoop& loop_;
    StopScriptFunction stopScript_;
    std::array<LivePage, kPages> pages_;
    std::unique_ptr<LiveControlWindow> window_;
};

}  // namespace vyr
