// The key tester's look in the main window: in place of the lighting panel, what the last key sent
// and how many keys have not come yet; on the keyboard picture, the keys the last press lit in the
// accent look, a green frame on every key that has come and an amber one on every key that has
// not. The sweep itself (which keys a press lights, what they send) is the core's KeyTester; this
// class draws it. Made when the tester starts, and gone (the keys' frames with it) when it ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

#include "profiles/key_tester.h"

namespace tavrin::model {
class LanguageTexts;
}

namespace tavrin::ui {
class ColorStatic;
class MainWindowSkin;
}  // namespace tavrin::ui

namespace tavrin::app {

inline constexpr std::uint32_t kTestedFrame = 0x0050C040;    // green (0x00BBGGRR)
inline constexpr std::uint32_t kUntestedFrame = 0x0020A0F0;  // amber

class KeyTesterPanel : public QObject {
    Q_OBJECT
public:
    // The skin's controls must outlive the panel.
    KeyTesterPanel(ui::MainWindowSkin& skin, model::LanguageTexts& texts);
    ~KeyTesterPanel() override;

    // A key the window received, and a G code the keyboard sent; see KeyTester.
    void PressKey(model::KeyCode code, profiles::ProfileData& applied, int activeProfile);
    void PressGKey(device::GKeyPress press, profiles::ProfileData& applied, int activeProfile);
    void Relabel();

    const profiles::KeyTester& Tester() const { return tester_; }
    // What the panel says, for tests: the last press and the count of keys not yet come.
    QString LastText() const;
    QString UntestedText() const;

private:
    void Show(const profiles::KeyTesterPress& press);
    void ShowUntested();

    ui::MainWindowSkin& skin_;
    model::LanguageTexts& texts_;
    profiles::KeyTester tester_;
    std::vector<int> lit_;
    bool pressed_ = false;
    // Title, last press, count, hint; children of the window, deleted with the panel.
    std::array<QPointer<ui::ColorStatic>, 4> labels_{};
};

}  // namespace tavrin::app
