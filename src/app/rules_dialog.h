// The profile rules dialog: the rules from the application in front to the keyboard's profile, in
// their order, with the fields of a rule to add or to change the chosen one with, Remove, Up and
// Down, a pick from the applications that run, a test against the application last in front, and
// what applies when no rule matches. Apply and OK write the rules file, which the program follows
// at once; Cancel asks before edits are dropped. Nothing here reaches the keyboard.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <vector>

#include "model/language_texts.h"
#include "model/user_messages.h"
#include "profiles/focus_rules_document.h"
#include "ui/png_button.h"
#include "ui/skinned_dialog.h"

namespace tavrin::app {

// What the dialog needs of the program.
struct RulesDialogHost {
    std::string rulesPath;
    model::LanguageTexts* texts = nullptr;
    model::UserMessages* messages = nullptr;
    // Whether the desktop tells which application is in front.
    bool following = false;
    // The applications with a window now, for the pick.
    std::function<std::vector<profiles::FocusedApplication>()> runningApplications;
    // The application last in front other than this program; none when there was none.
    std::function<std::optional<profiles::FocusedApplication>()> inFront;
    // The rules file was written.
    std::function<void()> saved;
    std::function<void()> help;
};

class CTavrin_DlgRules : public ui::SkinnedDialog {
    Q_OBJECT
public:
    CTavrin_DlgRules(
        QWidget* parent, const std::string& layoutFile, const std::string& skinFolder, RulesDialogHost host);

    // Reads the rules file and lays the dialog out from its skin; false when the file cannot be
    // read (the user was told) or the pictures are missing.
    bool LayOut();
    static int OpenCount() { return openCount_; }

    const profiles::FocusRulesDocument& Document() const { return document_; }
    QTreeWidget& Table() { return *table_; }
    QComboBox& Field() { return *field_; }
    QLineEdit& Pattern() { return *pattern_; }
    QComboBox& Profile() { return *profile_; }
    QComboBox& Otherwise() { return *otherwise_; }
    QLabel& Status() { return *status_; }
    // The running applications, filled when Pick is pressed.
    QMenu& PickMenu() { return pickMenu_; }

    void OnAdd();
    void OnReplace();
    void OnRemove();
    void OnMove(int step);
    void OnPick();
    void OnTest();
    // Writes the rules file; false when it was not written (the user was told).
    bool OnApply();
    void OnOk();
    // Cancel, Escape and closing: edits not saved are dropped only when the user says so.
    void reject() override;

private:
    std::string Text(const char* key) const { return host_.texts->Text(key); }
    std::string Numbered(const char* key, int number) const;
    ui::CPngButton* AddButton(const char* key, const char* text, std::function<void()> command);
    std::optional<profiles::FocusRule> RuleInFields() const;
    void ShowRuleInFields(const profiles::FocusRule& rule);
    void FillTable(std::optional<std::size_t> current);
    void FillOtherwise();
    std::optional<std::size_t> CurrentRow() const;
    void UpdateButtons();
    // The lines the file has that are left out, and the desktop's part, under the list.
    void ShowFileStatus();
    void Edited(bool done, std::optional<std::size_t> current, const char* refusal);

    RulesDialogHost host_;
    std::optional<std::string> fileText_;  // as last read or written; none: no file yet
    profiles::FocusRulesDocument document_{std::nullopt};
    QTreeWidget* table_ = nullptr;
    QComboBox* field_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QComboBox* profile_ = nullptr;
    QComboBox* otherwise_ = nullptr;
    QLabel* status_ = nullptr;
    QMenu pickMenu_;
    std::vector<ui::CPngButton*> rowButtons_;  // Change, Remove, Up, Down: they need a chosen rule
    ui::CPngButton* pick_ = nullptr;
    ui::CPngButton* apply_ = nullptr;
    bool filling_ = false;
    static inline int openCount_ = 0;
};

}  // namespace tavrin::app
