#pragma once

#include <optional>

#include "core/settings.h"
#include "platform/host.h"

namespace vyr {

// The main window's rectangle, kept in the settings: the window goes where
// the configuration file says once the preview has been laid out, and its
// rectangle is taken back into the settings at shutdown.
class WindowPlacement {
public:
    WindowPlacement(Host& host, Settings& settings) : host_(host), settings_(settings) {}

    // The preview area was recomputed. The first time is the start-up's own
    // clearing, before the window has its size; the second places the window.
    void OnPreviewRecomputed() {
        if (firstRefreshPending_) {
            firstRefreshPending_ = false;
            return;
        }
        if (placementPending_) {
            host_.MoveMainWindow(ScreenRect{settings_.MAIN_WINDOW_LEFT, settings_.MAIN_WINDOW_TOP,
                                            settings_.MAIN_WINDOW_RIGHT, settings_.MAIN_WINDOW_BOTTOM});
            placementPending_ = false;
        }
    }

    // At shutdown: the window's rectangle, once it was ever shown, goes back
    // into the settings.
    void StoreRectangle() {
        if (firstRefreshPending_) return;
        if (const std::optional<ScreenRect> rect = host_.MainWindowRect()) {
            settings_.MAIN_WINDOW_LEFT = rect->left;
            settings_.MAIN_WINDOW_TOP = rect->top;
            settings_.MAIN_WINDOW_RIGHT = rect->right;
            settings_.MAIN_WINDOW_BOTTOM = rect->bottom;
        }
    }

private:
    Host& host_;
    Settings& settings_;
    bool placementPending_ = true;
    bool firstRefreshPending_ = true;
};

}  // namespace vyr
