#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/settings.h"
#include "panels/output_device_choice.h"
#include "panels/pref_page.h"
#include "panels/show_control_page.h"
#include "platform/host.h"
#include "playback/main_loop.h"
#include "remote/serial_settings.h"
#include "render/device_setup.h"

namespace vyr {

// "Output": laser and vertical scale, global delay, blanking shift and the
// output switches.
class CPrefProppageOutput final : public PrefSliderPage<4> {
public:
    enum : int {
        kLaserScale = 1109,
        kVerticalScale = 1113,
        kGlobalDelay = 1304,
        kBlankingShift = 1111,
        kScreenOn = 1105,
        kLaserOn = 1106,
        kFlickerFree = 1107,
        kScriptLoop = 1314,
        kBlankClipView = 1315,
        kInvertBlanking = 1108,
        kInvertX = 1158,
        kInvertY = 1159,
        kScreenInvert = 1162,
    };
    static const std::array<PrefSlider, 4> kSliders;
    static const std::array<PrefButton, 9> kChecks;

    // Blanking when "Laser On" goes off reaches every device in `devices`.
    CPrefProppageOutput(Settings& settings, DeviceSlots& devices) : PrefSliderPage(settings), devices_(devices) {}

    const std::array<PrefSlider, 4>& Sliders() const override { return kSliders; }
    // A check box was clicked. False for an id that is no check box here.
    bool OnClick(int id);
    // Whether the box with `id` shows a tick.
    bool Checked(int id) const;

private:
    void LoadOthers() override;
    DeviceSlots& devices_;
    std::array<bool, 9> checks_{};
};

// "Display Timer": the display period and the output rate.
class CPrefProppageDisplayTimer final : public PrefSliderPage<2> {
public:
    enum : int { kFrameTimer = 1151, kPointsPerSecond = 1153 };
    static const std::array<PrefSlider, 2> kSliders;

    // The rate goes to every device in `devices`; a new period goes to
    // `timer`, and `host` shows the message when it could not be installed.
    CPrefProppageDisplayTimer(Settings& settings, DeviceSlots& devices, DisplayTimer& timer, Host& host)
        : PrefSliderPage(settings), devices_(devices), timer_(timer), host_(host) {}

    const std::array<PrefSlider, 2>& Sliders() const override { return kSliders; }

private:
    void AfterScroll() override;
    DeviceSlots& devices_;
    DisplayTimer& timer_;
    Host& host_;
};

// "Color": the colour mode, master colour balance and TTL thresholds.
class CPrefProppageColor final : public PrefSliderPage<6> {
public:
    static const std::array<PrefSlider, 6> kSliders;
    // The colour mode buttons in mode order 0..6.
    static const std::array<PrefButton, 7> kModes;

    explicit CPrefProppageColor(Settings& settings) : PrefSliderPage(settings) {}

    const std::array<PrefSlider, 6>& Sliders() const override { return kSliders; }
    // A mode button was clicked. False for an id that is no mode button.
    bool OnClick(int id);

    int colorMode = 0;

private:
    void LoadOthers() override { colorMode = settings_.COLOR_MODE; }
    void AfterScroll() override { colorMode = settings_.COLOR_MODE; }
};

// "Live Control": fades, increments, drag and the content directory.
class CPrefProppageLiveControl final : public PrefSliderPage<6> {
public:
    enum : int { kDragSpeedSpin = 1188, kDragSpeedEdit = 1311, kContentDirectory = 1214 };
    static const std::array<PrefSlider, 6> kSliders;
    static constexpr int kDragSpeedMinimum = 1;
    static constexpr int kDragSpeedMaximum = 7;

    explicit CPrefProppageLiveControl(Settings& settings) : PrefSliderPage(settings) {}

    const std::array<PrefSlider, 6>& Sliders() const override { return kSliders; }
    // The spin control moved (held within 1..7).
    void SetDragSpeed(int position);
    // The directory edit changed: its text becomes the content directory,
    // cut to what the setting holds. Returns the text kept, which the edit
    // is to show.
    const std::string& SetContentDirectory(const std::string& text);

    int dragSpeed = 1;
    std::string contentDirectory;

private:
    void LoadOthers() override;
};

// "Beam View": two beams' origins, heights and switches.
class CPrefProppageBeamView final : public PrefSliderPage<6> {
public:
    enum : int {
        kBeamOn1 = 1197,
        kBeamOn2 = 1205,
        kInvertX1 = 1198,
        kInvertX2 = 1206,
        kNormal = 1210,
        kPoints = 1211,
        kYagView = 1212,
    };
    static const std::array<PrefSlider, 6> kSliders;

    explicit CPrefProppageBeamView(Settings& settings) : PrefSliderPage(settings) {}

    const std::array<PrefSlider, 6>& Sliders() const override { return kSliders; }
    // A check box or mode button was clicked. False for an id not on the page.
    bool OnClick(int id);

    bool beamOn1 = false;
    bool beamOn2 = false;
    bool invertX1 = false;
    bool invertX2 = false;
    int beamMode = 0;
    bool yagView = false;

private:
    void LoadOthers() override;
};

// "ILDA Recording": how many frames, which palette and which view to record.
class CPrefProppageIldaRecording final : public PrefPage {
public:
    enum : int { kFramesToWrite = 1174, kWorld = 1178, kEye = 1179 };
    static constexpr int kMaxFrames = 1000;
    // The palette buttons in palette order 0..3.
    static const std::array<PrefButton, 4> kPalettes;

    explicit CPrefProppageIldaRecording(Settings& settings) : PrefPage(settings) {}

    void Load() override;
    // The frames edit changed to `text`. A number up to 1000 is stored; a
    // larger one, or anything but digits, is refused and the edit shows the
    // stored value again. An empty edit (the operator is typing) stores
    // nothing. Returns the text the edit is to show.
    std::string OnChangeFrames(const std::string& text);
    // A radio button was clicked. False for an id that is no radio here.
    bool OnClick(int id);

    std::string framesText;
    int paletteType = 0;
    int viewType = 0;
};

// The serial port as the COM settings page reaches it.
class ComSettingsControl {
public:
    virtual ~ComSettingsControl() = default;
    // The port and the line settings the port holds now (a closed port
    // gives 9600, 8 bits, no parity, 1 bit, hardware handshaking).
    virtual SerialLineIndices ReadBack() const = 0;
    // Closes the port if it is open, opens the chosen one when
    // USE_SERIAL_PORT is 1 and gives it the line settings; each failure is
    // reported and logged.
    virtual void Apply(const SerialLineIndices& choice) = 0;
};

// "COM Settings": the remote-control port and its line.
class CPrefProppageComSettings final : public PrefPage {
public:
    enum : int { kBaud1 = 1801, kData1 = 1811, kParity1 = 1821, kStop1 = 1831, kHandshake1 = 1841,
                 kPort1 = 1870, kEnabled = 1874, kApply = 1218 };
    static const std::array<const char*, 9> kBaudTexts;
    static const std::array<const char*, 4> kDataTexts;
    static const std::array<const char*, 5> kParityTexts;
    static const std::array<const char*, 3> kStopTexts;
    static const std::array<const char*, 3> kHandshakeTexts;
    static const std::array<const char*, 4> kPortTexts;

    CPrefProppageComSettings(Settings& settings, ComSettingsControl& port) : PrefPage(settings), port_(port) {}

    void Load() override;
    // A radio button or the check box was clicked. False for an id not on the page.
    bool OnClick(int id);
    // "Apply" (`OnButtonComApply`).
    void OnButtonComApply() { port_.Apply(choice); }

    SerialLineIndices choice;
    bool enabled = false;

private:
    ComSettingsControl& port_;
};

// "VYR Player Preferences": the pages in order. Every control writes
// into the view's settings at the moment it changes; there is no OK or Cancel.
class CPreferenceSheet {
public:
    static constexpr int kPageCount = 8;
    static const std::array<const char*, kPageCount> kPageTitles;

    // `showControl` reaches OSC and DMX; null: the page only edits the settings.
    // `dacNetwork` reaches the network DACs; null: the Output page has no device choice.
    CPreferenceSheet(Settings& settings, DeviceSlots& devices, DisplayTimer& timer, Host& host,
                     ComSettingsControl& port, ShowControlSettingsControl* showControl = nullptr,
                     DacNetwork* dacNetwork = nullptr)
        : output(settings, devices),
          outputDevices(dacNetwork != nullptr ? std::make_unique<OutputDeviceChoice>(settings, devices, *dacNetwork)
                                              : nullptr),
          displayTimer(settings, devices, timer, host),
          color(settings),
          liveControl(settings),
          beamView(settings),
          ildaRecording(settings),
          comSettings(settings, port),
          showControlPage(settings, showControl) {}

    // Page `index` (0..7) is shown; it loads its values the first time.
    void ShowPage(int index);

    CPrefProppageOutput output;
    // The Output page's device per slot; null without a network.
    std::unique_ptr<OutputDeviceChoice> outputDevices;
    CPrefProppageDisplayTimer displayTimer;
    CPrefProppageColor color;
    CPrefProppageLiveControl liveControl;
    CPrefProppageBeamView beamView;
    CPrefProppageIldaRecording ildaRecording;
    CPrefProppageComSettings comSettings;
    CPrefProppageShowControl showControlPage;
};

}  // namespace vyr
