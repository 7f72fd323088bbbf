// The key editor: opened from a key button, a G button or the macro button of the main window, it
// edits one key record of the active profile in the working copy. Its pages set the key back to
// its default function, remap it to another key or a mouse function, assign a macro (the macro
// page, app/macro_page.h), a media function or a function key. Applying writes the working copy;
// the keyboard gets it with the main window's Apply. Modal over the main window, which closes it
// when the keyboard goes: a window of its own beside the key, or, on desktops that keep the places
// of windows to themselves (Wayland), a part of the main window laid over it beside the key. Its
// decisions are the core's (model/key_editor_rules.h).
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/macro_page.h"
#include "model/key_editor_rules.h"
#include "model/language_texts.h"
#include "model/user_messages.h"
#include "profiles/profile_data.h"
#include "profiles/settings_store.h"
#include "ui/png_button.h"
#include "ui/skinned_dialog.h"

namespace tavrin::app {

// What the editor needs of the main window and the program.
struct KeyEditorHost {
    profiles::ProfileData* working = nullptr;
    int profile = 0;         // the block of the active profile
    std::size_t record = 0;  // 0 to 511 within that block
    bool macroOnly = false;  // G9 and the macro button: the macro page only
    // Shown inside the main window (its parent) rather than as a window of its own.
    bool insideParent = false;
    QRect buttonRect;   // the clicked button, in screen coordinates (the parent's when inside it)
    std::string title;  // the key's name
    model::LanguageTexts* texts = nullptr;
    model::UserMessages* messages = nullptr;
    profiles::FrameworkSettings* settings = nullptr;
    // After an apply: the main window refreshes its key buttons and enables its Apply.
    std::function<void()> applied;
    std::function<void()> help;
    // A monotonic clock in milliseconds; the steady clock when none is given.
    std::function<std::uint64_t()> clockMs;
};

class CTavrin_DlgComposite : public ui::SkinnedDialog {
    Q_OBJECT
public:
    CTavrin_DlgComposite(
        QWidget* parent, const std::string& layoutFile, const std::string& skinFolder, KeyEditorHost host);
    ~CTavrin_DlgComposite() override;

    // Lays the editor out from its skin, shows the record's page and places the editor beside the
    // clicked button; false when its pictures are missing (the program ends).
    bool LayOut();
    // Shows the editor and returns once it has closed, with its result.
    int Run();
    // Open editors in the whole program.
    static int OpenCount() { return openCount_; }

    model::EditorPage ShownPage() const { return shown_; }
    // As a click on that page's button.
    void ChoosePage(model::EditorPage page);
    void OnClear();
    void ApplyComposite();
    void OnOk();

    MacroPage& Macros() { return *macroPage_; }
    QLineEdit& KeyField() { return *keyField_; }
    QRadioButton& KeyboardChoice() { return *keyboardChoice_; }
    QRadioButton& MouseChoice() { return *mouseChoice_; }
    QComboBox& MouseList() { return *mouseList_; }
    QComboBox& MediaList() { return *mediaList_; }
    QComboBox& FunctionList() { return *functionList_; }
    QLabel& GKeyNote() { return *gKeyNote_; }
    ui::CPngButton* PageButton(model::EditorPage page) const;

    // Sets every text in the chosen language.
    void SetTexts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool HelpAvailable() const override;
    void done(int result) override;

private:
    ui::CPngButton* AddButton(const char* key, std::function<void()> command);
    void SetPagePictures(model::EditorPage page);
    void ShowPage(model::EditorPage page);
    void Capture(model::KeyCode code);
    // A key stroke that the single-key page captures or the macro page records; true when taken.
    bool TakeKeyStroke(const QKeyEvent& key);
    void PlaceBesideButton();
    int RunInsideParent();
    // The editor and its controls, whichever window holds them.
    bool Holds(const QWidget* widget) const { return widget == this || isAncestorOf(widget); }
    std::string Text(const char* key) const { return host_.texts->Text(key); }

    KeyEditorHost host_;
    model::EditorPage shown_ = model::EditorPage::SingleKey;
    // The kind the editor opened with, and the kind that applying stores: they differ once a page,
    // Clear, a captured key or the mouse choice gives the key another.
    std::uint16_t openedKind_ = model::KIND_DEFAULT;
    std::uint16_t kind_ = model::KIND_DEFAULT;
    model::KeyCode capturedKey_ = model::kNoKey;

    std::map<std::string, ui::CPngButton*> buttons_;
    std::unique_ptr<MacroPage> macroPage_;
    QLabel* title_ = nullptr;
    QLabel* keyHint_ = nullptr;  // the page's heading
    QLabel* singleHint_ = nullptr;
    QLabel* mediaHint_ = nullptr;
    QLabel* functionHint_ = nullptr;
    QLabel* keyboardLabel_ = nullptr;
    QLabel* mouseLabel_ = nullptr;
    QLabel* gKeyNote_ = nullptr;  // on a G key: the program performs it, not the keyboard
    QRadioButton* keyboardChoice_ = nullptr;
    QRadioButton* mouseChoice_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QComboBox* mouseList_ = nullptr;
    QComboBox* mediaList_ = nullptr;
    QComboBox* functionList_ = nullptr;
    static inline int openCount_ = 0;
};

}  // namespace tavrin::app
