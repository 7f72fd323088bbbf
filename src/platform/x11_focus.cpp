#include "platform/x11_focus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

namespace tavrin::platform {

namespace {

// Titles and classes longer than this are cut: enough for any pattern, bounded for any client.
constexpr std::uint32_t kPropertyWords = 1024;

struct Atoms {
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;  // _NET_WM_NAME
    xcb_atom_t utf8 = XCB_ATOM_NONE;
};

xcb_atom_t Intern(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// A property's bytes; none when the window or the property is not there.
std::optional<std::string> Property(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, kPropertyWords);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<std::string> value;
    if (reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        value = std::string(bytes, static_cast<std::size_t>(std::max(length, 0)));
    }
    std::free(reply);
    return value;
}

// A window's WM_CLASS and title.
FrontWindow Describe(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window)
{
    FrontWindow described;
    // WM_CLASS: the instance, a NUL, the class, a NUL.
    const std::optional<std::string> classes = Property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (classes) {
        const auto split = std::find(classes->begin(), classes->end(), '\0');
        described.instance.assign(classes->begin(), split);
        const auto classStart = split == classes->end() ? split : split + 1;
        described.windowClass.assign(classStart, std::find(classStart, classes->end(), '\0'));
    }
    std::optional<std::string> title = Property(connection, window, atoms.wmName, atoms.utf8);
    if (!title)
        title = Property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    described.title = title.value_or("");
    return described;
}

// Whether the window is a panel, a tray host or the desktop itself rather than an application's.
bool IsDesktopPart(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window)
{
    const std::optional<std::string> types = Property(connection, window, atoms.windowType, XCB_ATOM_ATOM);
    if (!types)
        return false;
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= types->size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t type = XCB_ATOM_NONE;
        std::memcpy(&type, types->data() + at, sizeof type);
        if (type != XCB_ATOM_NONE && (type == atoms.typeDock || type == atoms.typeDesktop))
            return true;
    }
    return false;
}

void FollowPropertyChanges(xcb_connection_t* connection, xcb_window_t window, bool follow)
{
    const std::uint32_t mask = follow ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

struct X11Focus::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    Atoms atoms;
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

std::unique_ptr<X11Focus> X11Focus::Open(const char* display)
{
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(connection->connection))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->connection));
    for (int k = 0; k < screenNumber && screens.rem > 0; ++k)
        xcb_screen_next(&screens);
    if (screens.rem <= 0)
        return nullptr;
    connection->root = screens.data->root;
    connection->atoms.activeWindow = Intern(connection->connection, "_NET_ACTIVE_WINDOW");
    connection->atoms.clientList = Intern(connection->connection, "_NET_CLIENT_LIST");
    connection->atoms.windowType = Intern(connection->connection, "_NET_WM_WINDOW_TYPE");
    connection->atoms.typeDock = Intern(connection->connection, "_NET_WM_WINDOW_TYPE_DOCK");
    connection->atoms.typeDesktop = Intern(connection->connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    connection->atoms.wmName = Intern(connection->connection, "_NET_WM_NAME");
    connection->atoms.utf8 = Intern(connection->connection, "UTF8_STRING");
    if (connection->atoms.activeWindow == XCB_ATOM_NONE)
        return nullptr;
    FollowPropertyChanges(connection->connection, connection->root, true);
    std::unique_ptr<X11Focus> focus(new X11Focus(std::move(connection)));
    focus->Refresh();
    return focus;
}

X11Focus::X11Focus(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection))
{
}

X11Focus::~X11Focus() = default;

int X11Focus::Descriptor() const
{
    return xcb_get_file_descriptor(connection_->connection);
}

bool X11Focus::Broken() const
{
    return xcb_connection_has_error(connection_->connection) != 0;
}

bool X11Focus::ReadEvents()
{
    xcb_connection_t* connection = connection_->connection;
    const Atoms& atoms = connection_->atoms;
    bool changed = false;
    for (;;) {
        bool again = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (notify->window == connection_->root)
                    again = again || notify->atom == atoms.activeWindow;
                else if (notify->window == active_)
                    again = again || notify->atom == atoms.wmName || notify->atom == XCB_ATOM_WM_NAME
                        || notify->atom == XCB_ATOM_WM_CLASS;
            }
            std::free(event);
        }
        if (!again || Broken())
            return changed;
        // The replies Refresh waits for may bring events with them, which xcb then keeps in its
        // queue: the descriptor would not wake us for them, so they are taken in this loop.
        changed = Refresh() || changed;
    }
}

bool X11Focus::Refresh()
{
    xcb_connection_t* connection = connection_->connection;
    const Atoms& atoms = connection_->atoms;
    std::uint32_t active = 0;
    if (const std::optional<std::string> value
        = Property(connection, connection_->root, atoms.activeWindow, XCB_ATOM_WINDOW);
        value && value->size() >= sizeof active)
        std::memcpy(&active, value->data(), sizeof active);
    if (active != active_) {
        if (active_ != 0)
            FollowPropertyChanges(connection, active_, false);
        if (active != 0)
            FollowPropertyChanges(connection, active, true);
        active_ = active;
    }
    FrontWindow front;
    if (active != 0)
        front = Describe(connection, atoms, active);
    xcb_flush(connection);
    if (front == front_)
        return false;
    front_ = std::move(front);
    return true;
}

std::vector<FrontWindow> X11Focus::Windows()
{
    xcb_connection_t* connection = connection_->connection;
    std::vector<FrontWindow> windows;
    const std::optional<std::string> list
        = Property(connection, connection_->root, connection_->atoms.clientList, XCB_ATOM_WINDOW);
    if (!list)
        return windows;
    const std::size_t count = list->size() / sizeof(std::uint32_t);
    windows.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t window = 0;
        std::memcpy(&window, list->data() + k * sizeof window, sizeof window);
        if (!IsDesktopPart(connection, connection_->atoms, window))
            windows.push_back(Describe(connection, connection_->atoms, window));
    }
    return windows;
}

}  // namespace tavrin::platform
