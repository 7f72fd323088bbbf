// The application in front on an X11 desktop: the window the window manager names in the root
// window's _NET_ACTIVE_WINDOW, its WM_CLASS and its title (_NET_WM_NAME, else WM_NAME). Changes
// are followed through property events on a connection of our own, never by polling: the caller
// watches Descriptor() and calls ReadEvents when it is readable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::platform {

struct FrontWindow {
    std::string windowClass;  // WM_CLASS's class part
    std::string instance;     // WM_CLASS's instance part
    std::string title;
    bool operator==(const FrontWindow&) const = default;
};

class X11Focus {
public:
    // None when there is no X display to reach (no DISPLAY, or it refuses us), or when the window
    // manager does not say which window is active.
    static std::unique_ptr<X11Focus> Open(const char* display = nullptr);
    ~X11Focus();
    X11Focus(const X11Focus&) = delete;
    X11Focus& operator=(const X11Focus&) = delete;

    int Descriptor() const;
    // Takes every event waiting; true when the window in front, its class or its title changed.
    // False also once the connection broke (Broken() says so).
    bool ReadEvents();
    bool Broken() const;
    const FrontWindow& Front() const { return front_; }
    // Every window the window manager lists (_NET_CLIENT_LIST), in its order, but for panels and
    // the desktop (a dock or desktop window type). Asked of the X server while the caller waits;
    // events that come meanwhile are queued for ReadEvents, so the caller calls it afterwards
    // rather than waiting for the descriptor.
    std::vector<FrontWindow> Windows();

private:
    struct Connection;
    explicit X11Focus(std::unique_ptr<Connection> connection);
    // Reads the active window and its properties again, following the new one's changes.
    bool Refresh();

    std::unique_ptr<Connection> connection_;
    std::uint32_t active_ = 0;
    FrontWindow front_;
};

}  // namespace tavrin::platform
