// Prints what a Wayland compositor tells this program of its windows, as the program's profile
// rules hear it: one "APP-ID<TAB>TITLE" line for each window it lists, then "front APP-ID". Exits
// with 1 when there is no compositor or it lists its windows to no client.
//   wayland_windows_probe   (WAYLAND_DISPLAY names the compositor)
#include <cstdio>

#include "platform/wayland_focus.h"

int main()
{
    const std::unique_ptr<tavrin::platform::WaylandFocus> focus = tavrin::platform::WaylandFocus::Open();
    if (!focus) {
        std::fprintf(stderr, "no compositor that lists its windows\n");
        return 1;
    }
    for (const tavrin::platform::FrontToplevel& window : focus->Windows())
        std::printf("%s\t%s\n", window.appId.c_str(), window.title.c_str());
    std::printf("front %s\n", focus->Front().appId.c_str());
    return 0;
}
