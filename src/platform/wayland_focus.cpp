#include "platform/wayland_focus.h"

#include <cstring>
#include <list>
#include <optional>
#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace tavrin::platform {

namespace {

// Titles and app ids longer than this are cut: enough for any pattern, bounded for any client.
constexpr std::size_t kTextLimit = 4096;

struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    WaylandFocus::State* state = nullptr;
    // What the compositor says takes effect at its "done".
    std::string appId, title;
    bool activated = false;
    std::string pendingAppId, pendingTitle;
    bool pendingActivated = false;
};

std::string Bounded(const char* text)
{
    return text ? std::string(text, strnlen(text, kTextLimit)) : std::string();
}

}  // namespace

struct WaylandFocus::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    std::list<Toplevel> toplevels;  // stable addresses: each is its handle's listener data
    // The toplevel last marked activated; kept while none is (between two, or none focused).
    std::optional<FrontToplevel> front;

    ~State()
    {
        for (Toplevel& toplevel : toplevels)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

namespace {

void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title)
{
    static_cast<Toplevel*>(data)->pendingTitle = Bounded(title);
}

void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId)
{
    static_cast<Toplevel*>(data)->pendingAppId = Bounded(appId);
}

void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }

void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->pendingActivated = false;
    const std::size_t count = states->size / sizeof(std::uint32_t);
    const auto* values = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t k = 0; k < count; ++k)
        if (values[k] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
            toplevel->pendingActivated = true;
}

void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->appId = toplevel->pendingAppId;
    toplevel->title = toplevel->pendingTitle;
    toplevel->activated = toplevel->pendingActivated;
    if (toplevel->activated)
        toplevel->state->front = FrontToplevel{toplevel->appId, toplevel->title};
}

void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* toplevel = static_cast<Toplevel*>(data);
    WaylandFocus::State* state = toplevel->state;
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    state->toplevels.remove_if([toplevel](const Toplevel& each) { return &each == toplevel; });
}

const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener
    = {OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed};

void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
{
    auto* state = static_cast<WaylandFocus::State*>(data);
    Toplevel& toplevel = state->toplevels.emplace_back();
    toplevel.handle = handle;
    toplevel.state = state;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &toplevel);
}

void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
{
    auto* state = static_cast<WaylandFocus::State*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    state->manager = nullptr;
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* state = static_cast<WaylandFocus::State*>(data);
    if (state->manager || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0)
        return;
    // Version 1 is all this program needs, and all the messages it knows.
    state->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, 1));
    zwlr_foreign_toplevel_manager_v1_add_listener(state->manager, &kManagerListener, state);
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) { }

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

}  // namespace

std::unique_ptr<WaylandFocus> WaylandFocus::Open(const char* display)
{
    auto state = std::make_unique<State>();
    state->display = wl_display_connect(display);
    if (!state->display)
        return nullptr;
    state->registry = wl_display_get_registry(state->display);
    wl_registry_add_listener(state->registry, &kRegistryListener, state.get());
    // The globals, then the windows the manager lists at once.
    if (wl_display_roundtrip(state->display) < 0 || !state->manager || wl_display_roundtrip(state->display) < 0)
        return nullptr;
    std::unique_ptr<WaylandFocus> focus(new WaylandFocus(std::move(state)));
    focus->TakeFront();
    return focus;
}

WaylandFocus::WaylandFocus(std::unique_ptr<State> state)
    : state_(std::move(state))
{
}

WaylandFocus::~WaylandFocus() = default;

int WaylandFocus::Descriptor() const
{
    return wl_display_get_fd(state_->display);
}

bool WaylandFocus::ReadEvents()
{
    wl_display* display = state_->display;
    if (broken_)
        return false;
    // What was queued already goes first; then what the descriptor has, without waiting.
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    wl_display_flush(display);
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        broken_ = true;
        return false;
    }
    wl_display_flush(display);
    return TakeFront();
}

std::vector<FrontToplevel> WaylandFocus::Windows() const
{
    std::vector<FrontToplevel> windows;
    for (const Toplevel& toplevel : state_->toplevels)
        windows.push_back({toplevel.appId, toplevel.title});
    return windows;
}

bool WaylandFocus::TakeFront()
{
    if (!state_->front || *state_->front == front_)
        return false;
    front_ = *state_->front;
    return true;
}

}  // namespace tavrin::platform
