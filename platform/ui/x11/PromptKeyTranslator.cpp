#include "platform/ui/x11/PromptKeyTranslator.h"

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
    keymap_.emplace(display_);
    if (!hearKeys(display_, window) || pipe2(stopPipe_, O_CLOEXEC) != 0) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return;
    }
    loadKeyboardDescription(display_);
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
    if (display_ && !lost_)
        XCloseDisplay(display_);
}

void PromptKeyTranslator::run()
{
    int const fd = ConnectionNumber(display_);
    for (;;) {
        translateQueued();
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        char peeked = 0;
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0
            || recv(fd, &peeked, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
            lost_ = true;
            return;
        }
        XEventsQueued(display_, QueuedAfterReading);
    }
}

// Translating a press may read more events (a changed map is fetched then): the loop takes them
// too before waiting again.
void PromptKeyTranslator::translateQueued()
{
    while (XQLength(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (keymap_->take(event) || event.type != KeyPress)
            continue;
        char text[32];
        KeySym keysym = NoSymbol;
        XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        bool const sure = !keymap_->changedAfter(event.xkey.keycode);
        {
            std::lock_guard lock(lock_);
            entries_[next_] = Entry{event.xkey.time, event.xkey.keycode, Press{keysym, sure}};
            next_ = (next_ + 1) % entries_.size();
        }
        arrived_.notify_all();
    }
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
        if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout)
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
