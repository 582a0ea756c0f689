#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "support/fake_host.h"

namespace vyr::test {

// A FakeHost whose posted work waits in a queue, as on a real user-interface
// thread, until the test runs it on its own thread: what other threads post
// (a serial listener) is then handled where the view lives.
class PostingHost final : public Host {
public:
    void SetStatusPane(int pane, const std::string& text) override { inner.SetStatusPane(pane, text); }
    void MessageBox(const std::string& text, MessageIcon icon) override { inner.MessageBox(text, icon); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        return inner.OpenFileDialog(request);
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
        return inner.SaveFileDialog(request);
    }
    void SetDocumentTitle(const std::string& title) override { inner.SetDocumentTitle(title); }
    bool SetTimer(int id, int milliseconds) override { return inner.SetTimer(id, milliseconds); }
    void KillTimer(int id) override { inner.KillTimer(id); }
    Canvas* PreviewCanvas() override { return inner.PreviewCanvas(); }
    std::optional<ScreenRect> MainWindowRect() const override { return inner.MainWindowRect(); }
    void MoveMainWindow(const ScreenRect& rect) override { inner.MoveMainWindow(rect); }

    void PostToUiThread(std::function<void()> work) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(work));
            ++posted_;
        }
        wake_.notify_all();
    }

    // Runs posted work as it comes until `done` holds; false when it does not
    // within the guard time (a stuck test fails instead of hanging).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + guard;
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return done();
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
        return true;
    }

    // Runs whatever is queued now.
    void RunPending() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work.swap(queue_);
        }
        for (auto& item : work) item();
    }

    int Posted() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return posted_;
    }

    FakeHost inner;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    int posted_ = 0;
};

}  // namespace vyr::test
