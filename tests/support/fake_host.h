/*
 * Stands in for the platform host in tests: each call is written into a public field that a test
 * reads back, and nothing reaches a real window. The open and save dialogs share one queue of
 * answers and one request log, so a test queues answers in the order the code under test will ask
 * for them.
 */
#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "support/recording_canvas.h"

namespace vyr::test {

// A host that writes everything down. Timers are only recorded; a test fires
// them by calling the view's timer handler itself. File dialogs answer with
// the queued answers in order, then "cancelled".
class FakeHost final : public Host {
public:
    // at() throws std::out_of_range for a pane outside 0..6, so a bad pane number fails the test
    // at once.
    void SetStatusPane(int pane, const std::string& text) override { panes.at(static_cast<std::size_t>(pane)) = text; }
    void MessageBox(const std::string& text, MessageIcon) override { messages.push_back(text); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        dialogs.push_back(request);
        if (answers.empty()) return std::nullopt;
        // A queued nullopt is answered as a cancel too, so a test can cancel one dialog between
        // two answered ones.
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
        // Same queue and request log as OpenFileDialog: a queued answer goes to whichever dialog
        // comes next.
        return OpenFileDialog(request);
    }
    void SetDocumentTitle(const std::string& text) override { title = text; }
    bool SetTimer(int id, int milliseconds) override {
        // With failTimers set nothing is recorded, so Running() stays false for that id.
        if (failTimers) return false;
        // Setting an id again replaces its interval.
        timers[id] = milliseconds;
        return true;
    }
    void KillTimer(int id) override { timers.erase(id); }
    // Runs the work at once on the calling thread, so posted work has finished before the call
    // returns.
    void PostToUiThread(std::function<void()> work) override { work(); }
    Canvas* PreviewCanvas() override { return &canvas; }
    std::optional<ScreenRect> MainWindowRect() const override { return windowRect; }
    void MoveMainWindow(const ScreenRect& rect) override {
        windowRect = rect;
        ++moves;
    }

    bool Running(int id) const { return timers.count(id) != 0; }

    std::array<std::string, 7> panes{};
    std::vector<std::string> messages;
    std::deque<std::optional<std::string>> answers;
    std::vector<FileDialogRequest> dialogs;
    std::string title = "(unset)";
    std::map<int, int> timers;
    bool failTimers = false;
    std::optional<ScreenRect> windowRect;
    int moves = 0;
    RecordingCanvas canvas{610, 435};
};

}  // namespace vyr::test
