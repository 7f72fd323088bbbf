// Moves a Wayland compositor's pointer and presses its keys as a person would, through the
// virtual-pointer and virtual-keyboard protocols. The keyboard sends the key codes of a standard US
// PC layout (evdev), as a real keyboard does, so that programs that read the key's code see it.
//   wayland_input WIDTHxHEIGHT STEP...   (WAYLAND_DISPLAY names the compositor; the size is the
//                                         whole desktop's, in which pointer places are given)
// Steps: move X Y | press | release | click X Y | drag X1 Y1 X2 Y2 | key NAME | wait MS
// NAME is a key symbol's name (b, F5, Tab, Return). Exits with 1 and a message on stderr when the
// compositor lacks either protocol, a step cannot be read, or the compositor ends the connection.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void Announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void Withdraw(void*, wl_registry*, std::uint32_t) { }

const wl_registry_listener kRegistryListener = {Announce, Withdraw};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "wayland_input: %s\n", message.c_str());
    return 1;
}

std::uint32_t Now()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The evdev code of the key whose first symbol is `name`; -1 when the layout has none.
int EvdevCodeOf(xkb_keymap* keymap, const char* name)
{
    xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol)
        wanted = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol)
        return -1;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &symbols);
        for (int i = 0; i < count; ++i)
            if (symbols[i] == wanted)
                return static_cast<int>(code) - 8;  // XKB codes are evdev codes + 8
    }
    return -1;
}

class Input {
public:
    Input(wl_display* display, zwlr_virtual_pointer_v1* pointer, zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap,
        std::uint32_t width, std::uint32_t height)
        : display_(display)
        , pointer_(pointer)
        , keyboard_(keyboard)
        , keymap_(keymap)
        , width_(width)
        , height_(height)
    {
    }

    bool Move(std::uint32_t x, std::uint32_t y)
    {
        if (x > width_ || y > height_)
            return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, Now(), x, y, width_, height_);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return Settle(40);
    }
    bool Button(bool pressed)
    {
        zwlr_virtual_pointer_v1_button(
            pointer_, Now(), BTN_LEFT, pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return Settle(60);
    }
    bool Drag(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2)
    {
        if (!Move(x1, y1) || !Button(true))
            return false;
        // In steps, as a hand moves: a compositor's move follows the pointer's motion.
        constexpr int kSteps = 12;
        for (int step = 1; step <= kSteps; ++step) {
            const auto along = [step](std::uint32_t from, std::uint32_t to) {
                return static_cast<std::uint32_t>(
                    static_cast<long>(from) + (static_cast<long>(to) - static_cast<long>(from)) * step / kSteps);
            };
            if (!Move(along(x1, x2), along(y1, y2)))
                return false;
        }
        return Button(false);
    }
    bool Key(const char* name)
    {
        const int code = EvdevCodeOf(keymap_, name);
        if (code < 0)
            return false;
        zwp_virtual_keyboard_v1_key(keyboard_, Now(), static_cast<std::uint32_t>(code), WL_KEYBOARD_KEY_STATE_PRESSED);
        if (!Settle(60))
            return false;
        zwp_virtual_keyboard_v1_key(keyboard_, Now(), static_cast<std::uint32_t>(code), WL_KEYBOARD_KEY_STATE_RELEASED);
        return Settle(60);
    }
    // Sends what is queued, waits for the compositor to have handled it, then lets its clients act.
    bool Settle(int milliseconds)
    {
        if (wl_display_roundtrip(display_) < 0)
            return false;
        Pause(milliseconds);
        return true;
    }

private:
    wl_display* display_;
    zwlr_virtual_pointer_v1* pointer_;
    zwp_virtual_keyboard_v1* keyboard_;
    xkb_keymap* keymap_;
    std::uint32_t width_;
    std::uint32_t height_;
};

bool ReadNumber(const char* text, std::uint32_t& number)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!*text || *end || value > 1000000)
        return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

// Runs the steps from argv[2] on; the message of the first that fails, or empty.
std::string RunSteps(Input& input, int argc, char** argv)
{
    int at = 2;
    const auto numbers = [&](int count, std::vector<std::uint32_t>& out) {
        out.assign(static_cast<std::size_t>(count), 0);
        for (int i = 0; i < count; ++i)
            if (at + 1 + i >= argc || !ReadNumber(argv[at + 1 + i], out[static_cast<std::size_t>(i)]))
                return false;
        return true;
    };
    std::vector<std::uint32_t> n;
    while (at < argc) {
        const std::string step = argv[at];
        bool done = false;
        int used = 1;
        if (step == "move" && numbers(2, n)) {
            done = input.Move(n[0], n[1]);
            used = 3;
        } else if (step == "click" && numbers(2, n)) {
            done = input.Move(n[0], n[1]) && input.Button(true) && input.Button(false);
            used = 3;
        } else if (step == "drag" && numbers(4, n)) {
            done = input.Drag(n[0], n[1], n[2], n[3]);
            used = 5;
        } else if (step == "press" || step == "release") {
            done = input.Button(step == "press");
        } else if (step == "key" && at + 1 < argc) {
            done = input.Key(argv[at + 1]);
            used = 2;
        } else if (step == "wait" && numbers(1, n)) {
            Pause(static_cast<int>(n[0]));
            done = true;
            used = 2;
        } else {
            return "cannot read the step \"" + step + "\"";
        }
        if (!done)
            return "the step \"" + step + "\" failed";
        at += used;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (argc < 2 || std::sscanf(argv[1], "%ux%u", &width, &height) != 2 || width == 0 || height == 0)
        return Fail("usage: wayland_input WIDTHxHEIGHT STEP...");
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Fail("no Wayland compositor");
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    if (wl_display_roundtrip(display) < 0 || !globals.seat)
        return Fail("the compositor has no seat");
    if (!globals.pointers || !globals.keyboards)
        return Fail("the compositor offers no virtual pointer or keyboard");

    // The keyboard's layout, given to the compositor as a real keyboard's driver would.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text)
        return Fail("no US keyboard layout (xkb-data)");
    const std::size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size))
        return Fail("cannot hand the layout over");
    std::free(text);

    zwlr_virtual_pointer_v1* pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
    zwp_virtual_keyboard_v1* keyboard
        = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
    close(fd);
    Input input(display, pointer, keyboard, keymap, width, height);
    if (!input.Settle(100))
        return Fail("the compositor refused the virtual devices");

    const std::string failure = RunSteps(input, argc, argv);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    wl_display_disconnect(display);
    return failure.empty() ? 0 : Fail(failure);
}
