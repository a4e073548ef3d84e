#pragma once

#include "platform/ui/x11/KeymapChanges.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Platform::X11 {

// A second reader of one window's key presses: a connection and a thread of their own that only
// translate each press the moment it arrives. A program that types by binding a spare key to one
// character after another keeps each binding a few milliseconds; the window's own thread may be
// drawing a frame or waiting for a host's idle call much longer, and would then read the key's
// next binding, or none (KeymapChanges.h). The window's thread takes a press's translation from
// here when its own may have come too late.
//
// The thread stops once the server has closed the connection and makes no Xlib call after: the
// window's own connection meets the loss and reports it. Should the thread meet it first, inside
// an Xlib call, the connection is only marked lost (it is not the program's to end for it).
class PromptKeyTranslator {
public:
    struct Press {
        unsigned long keysym = 0;
        // False when the map changed between the press and its translation here too: what the
        // key stood for is unknown.
        bool sure = false;
    };

    // Watches the window on the display named (empty: DISPLAY). Not running when the display
    // cannot be opened or the window is gone.
    PromptKeyTranslator(std::string const& displayName, unsigned long window);
    ~PromptKeyTranslator();
    PromptKeyTranslator(PromptKeyTranslator const&) = delete;
    PromptKeyTranslator& operator=(PromptKeyTranslator const&) = delete;

    bool isRunning() const { return running_.load(std::memory_order_acquire); }

    // The press of the key at that server time, as translated here, each press once; waits up to
    // the bound for the thread to reach it. Empty when it did not.
    std::optional<Press> take(unsigned long time, unsigned keycode, std::chrono::milliseconds bound);
    // A press the window's thread read in time itself: its translation here is dropped, now or
    // when it comes, so that a later press of the key in the same millisecond is not handed it.
    void skip(unsigned long time, unsigned keycode);

private:
    struct Entry {
        unsigned long time = 0;
        unsigned keycode = 0;     // 0: no press (X key codes start at 8)
        Press press;
    };

    void run();
    void translateQueued();
    void keep(Entry const& entry);
    std::optional<Press> takeLocked(unsigned long time, unsigned keycode);
    static void onConnectionLost(Display* display, void* translator);

    Display* display_ = nullptr;
    std::optional<KeymapChanges> keymap_;
    int stopPipe_[2] = {-1, -1};
    // The server closed the connection: Xlib must not touch it again, not even to close it.
    std::atomic<bool> lost_{false};
    std::atomic<bool> running_{false};
    std::mutex lock_;
    std::condition_variable arrived_;
    // The latest presses, oldest at next_.
    std::array<Entry, 128> entries_{};
    std::size_t next_ = 0;
    // Presses skipped before their translation came (Entry::press unused).
    std::array<Entry, 16> skipped_{};
    std::size_t nextSkipped_ = 0;
    std::thread thread_;
};

} // namespace Platform::X11
