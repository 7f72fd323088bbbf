// A Qt key event as the key tables read it: the Windows-style event its native key code gives.
#pragma once

#include <optional>

#include "platform/key_event_adapter.h"

class QKeyEvent;

namespace tavrin::app {

// Nothing for the release half of an auto-repeat, which is no key stroke of its own.
std::optional<platform::WindowsKeyEvent> WindowsKeyEventOf(const QKeyEvent& key);

}  // namespace tavrin::app
