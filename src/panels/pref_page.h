#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "core/settings.h"

namespace vyr {

// How a slider's position comes from the settings and goes back into them.
// A page's slider table holds one per slider, so that loading the page and
// moving a slider read and write the same fields by construction.
struct PrefField {
    int (*load)(const Settings&) = nullptr;
    void (*store)(Settings&, int position) = nullptr;
};

// A slider of a preference page: its id, the edit that shows its value, the
// label beside it, its range, the distance between its tick marks and the
// setting it shows.
struct PrefSlider {
    int id;
    int editId;
    const char* label;
    int minimum;
    int maximum;
    int tickEvery;
    PrefField field;
};

// A check box or radio button: its id and its text.
struct PrefButton {
    int id;
    const char* text;
};

// What every page shares: the settings it edits, a refresh call for its
// window, and loading its values from the settings the first time it is shown.
class PrefPage {
public:
    // Called whenever the page's controls should show its values again.
    std::function<void()> onRefresh;

    // The page is shown; the first time, it takes its values from the settings.
    void OnSetActive() {
        if (loaded_) return;
        loaded_ = true;
        Load();
    }
    bool Loaded() const { return loaded_; }
    virtual void Load() = 0;

protected:
    explicit PrefPage(Settings& settings) : settings_(settings) {}
    virtual ~PrefPage() = default;
    PrefPage(const PrefPage&) = delete;
    PrefPage& operator=(const PrefPage&) = delete;

    void Refresh() const {
        if (onRefresh) onRefresh();
    }

    Settings& settings_;

private:
    bool loaded_ = false;
};

// A page of sliders (and perhaps more). The values of its sliders are
// positions; the edits show the same numbers. Loading and scrolling go
// through the page's slider table; a page adds what else it shows in
// LoadOthers and what a scroll sets off in AfterScroll.
template <std::size_t N>
class PrefSliderPage : public PrefPage {
public:
    static constexpr std::size_t kSliderCount = N;
    std::array<int, N> positions{};

    virtual const std::array<PrefSlider, N>& Sliders() const = 0;

    void Load() final {
        const std::array<PrefSlider, N>& sliders = Sliders();
        for (std::size_t i = 0; i < N; ++i) positions[i] = Clamp(i, sliders[i].field.load(settings_));
        LoadOthers();
        Refresh();
    }

    // The handler every slider notification runs: every slider's position
    // goes into its setting.
    void OnHScroll() {
        const std::array<PrefSlider, N>& sliders = Sliders();
        for (std::size_t i = 0; i < N; ++i) sliders[i].field.store(settings_, positions[i]);
        AfterScroll();
        Refresh();
    }

    // A slider moved to `position` (held within its range), then the page's
    // slider handler runs. False for an id that is no slider of the page.
    bool MoveSlider(int id, int position) {
        const std::array<PrefSlider, N>& sliders = Sliders();
        for (std::size_t i = 0; i < N; ++i) {
            if (sliders[i].id != id) continue;
            positions[i] = Clamp(i, position);
            OnHScroll();
            return true;
        }
        return false;
    }
    // The position of the slider with `id`; -1 for no such slider.
    int Position(int id) const {
        const std::array<PrefSlider, N>& sliders = Sliders();
        for (std::size_t i = 0; i < N; ++i) {
            if (sliders[i].id == id) return positions[i];
        }
        return -1;
    }

protected:
    explicit PrefSliderPage(Settings& settings) : PrefPage(settings) {}
    virtual void LoadOthers() {}
    virtual void AfterScroll() {}
    int Clamp(std::size_t i, int position) const {
        const PrefSlider& s = Sliders()[i];
        return position < s.minimum ? s.minimum : position > s.maximum ? s.maximum : position;
    }
};

}  // namespace vyr
