// The application in front on a Wayland desktop whose compositor lists its windows to clients
// (zwlr_foreign_toplevel_manager_v1: sway, Hyprland, labwc, river, Wayfire): the window it marks
// activated, with its app id and title. A connection of our own to the compositor, followed through
// its descriptor: the caller watches Descriptor() and calls ReadEvents when it is readable.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavrin::platform {

struct FrontToplevel {
    std::string appId;
    std::string title;
    bool operator==(const FrontToplevel&) const = default;
};

class WaylandFocus {
public:
    // None when there is no compositor to reach (no WAYLAND_DISPLAY, or it refuses us) or when it
    // does not list its windows to clients.
    static std::unique_ptr<WaylandFocus> Open(const char* display = nullptr);
    ~WaylandFocus();
    WaylandFocus(const WaylandFocus&) = delete;
    WaylandFocus& operator=(const WaylandFocus&) = delete;

    int Descriptor() const;
    // Reads and handles what the compositor sent; true when the window in front, its app id or
    // its title changed. False also once the connection broke (Broken() says so).
    bool ReadEvents();
    bool Broken() const { return broken_; }
    const FrontToplevel& Front() const { return front_; }
    // Every window the compositor lists, in the order it made them known.
    std::vector<FrontToplevel> Windows() const;

    struct State;  // the compositor's objects and what they told, for the listeners

private:
    explicit WaylandFocus(std::unique_ptr<State> state);
    bool TakeFront();

    std::unique_ptr<State> state_;
    FrontToplevel front_;
    bool broken_ = false;
};

}  // namespace tavrin::platform
