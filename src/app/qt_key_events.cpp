/*
 * Copies the native scan code, the release and auto-repeat flags, the Qt key and the keypad
 * modifier into a Linux key event, which the platform adapter turns into a Windows-style one.
 */
#include "app/qt_key_events.h"

#include <QKeyEvent>

namespace tavrin::app {

std::optional<platform::WindowsKeyEvent> WindowsKeyEventOf(const QKeyEvent& key)
{
    platform::LinuxKeyEvent linux;
    linux.xkbKeycode = key.nativeScanCode();
    linux.release = key.type() == QEvent::KeyRelease;
    linux.autoRepeat = key.isAutoRepeat();
    linux.qtKey = static_cast<std::uint32_t>(key.key());
    linux.keypad = key.modifiers().testFlag(Qt::KeypadModifier);
    return platform::ToWindowsKeyEvent(linux);
}

}  // namespace tavrin::app
