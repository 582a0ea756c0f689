/*
 * Stands in for the window system on a virtual millisecond clock. Messages go to stderr, open
 * dialogs are cancelled, and each timer is held as a period with its next due time. Run drains
 * work posted from other threads, then fires the earliest due timer, moving the virtual clock to
 * that time. In realtime mode it first waits until that much wall time has passed since
 * construction.
 */
#include "headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace vyr {

HeadlessHost::HeadlessHost(int width, int height, bool realtime)
    : canvas_(width, height), realtime_(realtime), started_(std::chrono::steady_clock::now()) {
    panes_[0] = "Ready";
}

void HeadlessHost::SetStatusPane(int pane, const std::string& text) {
    if (pane >= 0 && pane < static_cast<int>(panes_.size())) panes_[static_cast<std::size_t>(pane)] = text;
}

void HeadlessHost::MessageBox(const std::string& text, MessageIcon icon) {
    ++messagesShown_;
    std::fprintf(stderr, "vyr-player: %s%s\n", icon == MessageIcon::kError ? "error: " : "", text.c_str());
}

std::optional<std::string> HeadlessHost::OpenFileDialog(const FileDialogRequest& request) {
    std::fprintf(stderr, "vyr-player: %s: cancelled (no dialogs without a window)\n", request.title.c_str());
    return std::nullopt;
}

std::optional<std::string> HeadlessHost::SaveFileDialog(const FileDialogRequest& request) {
    // A stored answer is returned once; later calls cancel like the open dialog.
    if (saveAnswer_) {
        std::optional<std::string> answer = std::move(saveAnswer_);
        saveAnswer_.reset();
        return answer;
    }
    return OpenFileDialog(request);
}

bool HeadlessHost::SetTimer(int id, int milliseconds) {
    // Like the window system, a timer never runs faster than once a millisecond.
    const std::int64_t period = milliseconds < 1 ? 1 : milliseconds;
    // Setting an id again replaces its schedule: at virtual time 100, SetTimer(1, 40) fires at
    // 140, 180 and so on.
    timers_[id] = Timer{period, now_ + period};
    return true;
}

std::optional<int> HeadlessHost::TimerPeriod(int id) const {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return static_cast<int>(it->second.period);
}

void HeadlessHost::PostToUiThread(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void HeadlessHost::RunPostedWork() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        // The queue is swapped out and run without the lock, so work may post more work, which
        // waits for the next drain.
        work.swap(posted_);
    }
    for (auto& item : work) item();
}

void HeadlessHost::Run(std::optional<std::int64_t> endMs, const std::function<bool()>& stop) {
    while (!stop()) {
        RunPostedWork();
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (next == timers_.end() || it->second.due < next->second.due) next = it;
        }
        // A timer due exactly at the end still fires. A 40 ms timer set at time 0 with endMs 1000
        // fires 25 times, the last at 1000.
        if (next == timers_.end() || (endMs && next->second.due > *endMs)) {
            // Nothing more is due before the end. In real time the end is
            // still waited for, and work other threads post meanwhile is run.
            if (!realtime_) break;
            const auto wallMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
            if (endMs && wallMs.count() >= *endMs) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(
                endMs ? std::clamp<std::int64_t>(*endMs - wallMs.count(), 1, 10) : 10));
            continue;
        }
        // When the wall clock is already past the due time, no sleep happens, so late ticks run
        // back to back until the virtual clock catches up.
        if (realtime_) {
            const auto wake = started_ + std::chrono::milliseconds(next->second.due);
            // Sleep in short steps so posted work and a stop request are seen.
            if (std::chrono::steady_clock::now() < wake) {
                std::this_thread::sleep_until(std::min(wake, std::chrono::steady_clock::now() +
                                                                 std::chrono::milliseconds(20)));
                continue;
            }
        }
        const int id = next->first;
        now_ = next->second.due;
        // The due time is advanced before onTimer runs, so a handler that sets its own id again
        // keeps the handler's schedule.
        next->second.due += next->second.period;
        if (onTimer) onTimer(id);
    }
    // With endMs 1000 and a 300 ms timer, the last tick is at 900 and the clock is then moved to
    // 1000.
    if (endMs && !stop() && now_ < *endMs) now_ = *endMs;
}

}  // namespace vyr
