#include "platform/ui/x11/PromptKeyTranslator.h"

#include "platform/ui/x11/DisplayLossGuard.h"
#include "platform/ui/x11/X11ErrorTrap.h"

#include <cerrno>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform::X11 {

namespace {

// Xlib loads the whole keyboard description at a connection's first translation, many round
// trips: done at once, not at the first press.
void loadKeyboardDescription(Display* display)
{
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    XKeyEvent first{};
    first.type = KeyPress;
    first.display = display;
    first.keycode = static_cast<unsigned>(minKeycode);
    char text[8];
    KeySym keysym = NoSymbol;
    XLookupString(&first, text, sizeof text, &keysym, nullptr);
}

// Key presses are not one client's alone: this connection hears them beside the window's own.
bool hearKeys(Display* display, unsigned long window)
{
    ErrorTrap trap(display);
    XSelectInput(display, window, KeyPressMask);
    return trap.sync() == 0;
}

} // namespace

PromptKeyTranslator::PromptKeyTranslator(std::string const& displayName, unsigned long window)
{
    display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_)
        return;
    if (!hearKeys(display_, window) || pipe2(stopPipe_, O_CLOEXEC) != 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    DisplayLossGuard::setSecondary(display_, true);
    XSetIOErrorExitHandler(display_, &PromptKeyTranslator::onConnectionLost, this);
    keymap_.emplace(display_);
    loadKeyboardDescription(display_);
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
}

PromptKeyTranslator::~PromptKeyTranslator()
{
    if (thread_.joinable()) {
        char const stop = 1;
        while (write(stopPipe_[1], &stop, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    for (int fd : stopPipe_)
        if (fd >= 0)
            close(fd);
    if (!display_)
        return;
    DisplayLossGuard::setSecondary(display_, false);
    if (!lost_)
        XCloseDisplay(display_);
}

// Xlib met the closed connection inside a call on this thread: instead of ending the program it
// comes back here, and the call returns with nothing read.
void PromptKeyTranslator::onConnectionLost(Display*, void* translator)
{
    static_cast<PromptKeyTranslator*>(translator)->lost_.store(true);
}

void PromptKeyTranslator::run()
{
    int const fd = ConnectionNumber(display_);
    while (!lost_) {
        translateQueued();
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        char peeked = 0;
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0
            || recv(fd, &peeked, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
            lost_ = true;
            break;
        }
        XEventsQueued(display_, QueuedAfterReading);
    }
    running_.store(false, std::memory_order_release);
    // A press waited for will not come.
    arrived_.notify_all();
}

// Translating a press may read more events (a changed map is fetched then): the loop takes them
// too before waiting again.
void PromptKeyTranslator::translateQueued()
{
    while (!lost_ && XQLength(display_) > 0) {
        XEvent event{};
        XNextEvent(display_, &event);
        if (lost_)
            break;
        if (keymap_->take(event) || event.type != KeyPress)
            continue;
        char text[32];
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        bool const sure = !keymap_->changedAfter(event.xkey.keycode);
        keep(Entry{event.xkey.time, event.xkey.keycode, Press{keysym, sure}});
    }
}

void PromptKeyTranslator::keep(Entry const& entry)
{
    {
        std::lock_guard lock(lock_);
        for (Entry& skipped : skipped_) {
            if (skipped.keycode == entry.keycode && skipped.time == entry.time) {
                skipped.keycode = 0;
                return;
            }
        }
        entries_[next_] = entry;
        next_ = (next_ + 1) % entries_.size();
    }
    arrived_.notify_all();
}

void PromptKeyTranslator::skip(unsigned long time, unsigned keycode)
{
    if (!isRunning())
        return;
    std::lock_guard lock(lock_);
    if (takeLocked(time, keycode))
        return;
    skipped_[nextSkipped_] = Entry{time, keycode, {}};
    nextSkipped_ = (nextSkipped_ + 1) % skipped_.size();
}

std::optional<PromptKeyTranslator::Press> PromptKeyTranslator::take(unsigned long time, unsigned keycode,
                                                                    std::chrono::milliseconds bound)
{
    if (!isRunning())
        return std::nullopt;
    auto const deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(lock_);
    for (;;) {
        if (auto press = takeLocked(time, keycode))
            return press;
        if (!isRunning() || arrived_.wait_until(lock, deadline) == std::cv_status::timeout)
            return takeLocked(time, keycode);
    }
}

// X's times are in milliseconds: two presses of one key may share one, and are taken in order.
std::optional<PromptKeyTranslator::Press> PromptKeyTranslator::takeLocked(unsigned long time, unsigned keycode)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[(next_ + i) % entries_.size()];
        if (entry.keycode == keycode && entry.time == time) {
            entry.keycode = 0;
            return entry.press;
        }
    }
    return std::nullopt;
}

} // namespace Platform::X11
