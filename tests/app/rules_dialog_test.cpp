// The profile rules dialog: edits change only their lines of a file a person wrote, the running
// applications and the application last in front fill and test the rules, nothing is written or
// dropped unasked, every text fits its control in every language, and from the window's menu its
// saved rules are followed at once.
#include <QApplication>
#include <QFontMetrics>
#include <fstream>
#include <sstream>

#include "app/main_window_fixture.h"
#include "app/rules_dialog.h"

namespace tavrin::app {
namespace {

class RulesDialogTest : public MainWindowInProcess {
protected:
    // The rules file sits in the test's home folder, which a dialog that is opened later reads
    // again.
    std::string RulesPath() { return home_.File("profile-rules.txt"); }
    // trunc replaces the whole file, standing in for a person rewriting it.
    void WriteRules(const std::string& text) { std::ofstream(RulesPath(), std::ios::trunc) << text; }
    std::string ReadRules()
    {
        std::ostringstream text;
        // The whole file is read through its buffer, so the written text can be compared exactly,
        // newlines included.
        text << std::ifstream(RulesPath()).rdbuf();
        return text.str();
    }
    // The caller's host keeps its own fields, such as following, runningApplications and inFront.
    // Open fills in the path, the texts, the messages and a saved hook that counts saves.
    std::unique_ptr<CTavrin_DlgRules> Open(RulesDialogHost host = {})
    {
        host.rulesPath = RulesPath();
        host.texts = &app_.Texts();
        host.messages = &messages_;
        host.saved = [this] { ++saved_; };
        auto dialog = std::make_unique<CTavrin_DlgRules>(
            nullptr, app_.Paths().rulesSkinFile, app_.Paths().skinFolder, std::move(host));
        // A failed layout is reported as a test failure, but the dialog is still returned.
        EXPECT_TRUE(dialog->LayOut());
        return dialog;
    }
    std::string Text(const char* key) { return app_.Texts().Text(key); }
    // FormatNumber returns an optional, and .value() throws if the text could not be formatted, so
    // a bad format string fails the test loudly.
    std::string Numbered(const char* key, unsigned number) { return model::FormatNumber(Text(key), number).value(); }
    std::string Status(CTavrin_DlgRules& dialog) { return dialog.Status().text().toStdString(); }

    // Counts how often the dialog reported a save through its host.
    int saved_ = 0;
};

TEST_F(RulesDialogTest, EditsChangeOnlyTheirLinesAndApplyWritesThem)
{
    // The file holds a comment, one rule, a line that cannot be read and an otherwise line, so
    // only one row appears.
    WriteRules("# mine\napp game = 2\nbad line\notherwise = 1\n");
    std::unique_ptr<CTavrin_DlgRules> dialog = Open();
    CTavrin_DlgRules& d = *dialog;
    ASSERT_EQ(d.Table().topLevelItemCount(), 1);
    EXPECT_EQ(d.Pattern().text(), "game") << "the first rule is shown in the fields";
    // The unreadable line is "bad line", the third line of the file counting the comment, so the
    // status must cite number 3.
    EXPECT_NE(Status(d).find(Numbered("IDS_RULES_LINE_LEFT_OUT", 3)), std::string::npos) << Status(d);
    // This host gives no running or front application, so the status says the desktop offers no
    // source.
    EXPECT_NE(Status(d).find(Text("IDS_RULES_NO_SOURCE")), std::string::npos) << "this desktop tells nothing";

    d.Field().setCurrentIndex(0);
    d.Pattern().setText("firefox");
    // Profile index 2 is written as "= 3", one higher than the index, as the file after Apply
    // shows.
    d.Profile().setCurrentIndex(2);
    emit d.Pattern().returnPressed();  // Enter in the field adds the rule
    ASSERT_EQ(d.Table().topLevelItemCount(), 2);
    EXPECT_EQ(d.Table().currentItem()->text(1), "firefox") << "the new rule is chosen";
    // The new rule moves up above "game". After Apply the two rules swap their lines in the file.
    d.OnMove(-1);
    // Otherwise index 3 is written out as "leave", replacing the old "= 1".
    d.Otherwise().setCurrentIndex(3);  // leave as it is

    // A pattern that would not read back is refused and changes nothing.
    const std::string before = d.Document().Text();
    // A leading space would not survive a read back, so Add and Replace are each refused with the
    // same message, two in all, and the document text is left as it was.
    d.Pattern().setText(" padded");
    d.OnAdd();
    d.OnReplace();
    EXPECT_EQ(messages_.shown, std::vector<std::string>(2, Text("IDS_RULES_PATTERN_INVALID")));
    EXPECT_EQ(d.Document().Text(), before);

    EXPECT_EQ(ReadRules(), "# mine\napp game = 2\nbad line\notherwise = 1\n") << "nothing written before Apply";
    ASSERT_TRUE(d.OnApply());
    // The moved rules traded lines; the line that cannot be read stayed where it was.
    EXPECT_EQ(ReadRules(), "# mine\napp firefox = 3\nbad line\napp game = 2\notherwise = leave\n");
    // Apply told the host once and cleared the modified state.
    EXPECT_EQ(saved_, 1);
    EXPECT_FALSE(d.Document().Modified());

    // Remove takes the chosen rule, and the next one is chosen.
    d.Table().setCurrentItem(d.Table().topLevelItem(0));
    // Removing row 0 leaves "game" as the only row, and it becomes the chosen one.
    d.OnRemove();
    ASSERT_EQ(d.Table().topLevelItemCount(), 1);
    EXPECT_EQ(d.Table().currentItem()->text(1), "game");
}

TEST_F(RulesDialogTest, TabGoesThroughTheDialogAsItReads)
{
    std::unique_ptr<CTavrin_DlgRules> dialog = Open();
    std::vector<std::string> order;
    // The controls Tab stops at, in the chain the dialog's widgets form, once round.
    QWidget* first = dialog->findChild<QWidget*>("RULE_LIST");
    QWidget* widget = first;
    // The walk starts at RULE_LIST and follows the focus chain until it comes back round, capped
    // at 500 steps in case it never returns. Only the dialog's direct children that take Tab focus
    // are recorded.
    for (int k = 0; k < 500 && widget && (k == 0 || widget != first); ++k, widget = widget->nextInFocusChain())
        if (widget->parentWidget() == dialog.get() && (widget->focusPolicy() & Qt::TabFocus))
            order.push_back(widget->objectName().toStdString());
    EXPECT_EQ(order,
        (std::vector<std::string>{"RULE_LIST", "RULE_FIELD", "RULE_PATTERN", "RULE_PROFILE", "FUNC_ADD", "FUNC_REPLACE",
            "FUNC_REMOVE", "FUNC_UP", "FUNC_DOWN", "FUNC_PICK", "RULE_OTHERWISE", "FUNC_TEST", "CONTROL2_APPLY",
            "CONTROL_OK", "CONTROL_CANCEL"}));
}

TEST_F(RulesDialogTest, RunningApplicationsFillTheFieldsAndTheTestNamesTheRule)
{
    // One rule matches on the application id and one on the title, so the test can hit the title
    // rule.
    WriteRules("app steam_app_* = 2\ntitle *Blender* = 3\n");
    std::optional<profiles::FocusedApplication> inFront;
    RulesDialogHost host;
    // With following on and both sources given, nothing is missing and the file has no faults, so
    // the status is empty.
    host.following = true;
    host.runningApplications = [] {
        return std::vector<profiles::FocusedApplication>{{"steam_app_570", "Dota & co", ""}, {"", "Untitled", ""}};
    };
    host.inFront = [&] { return inFront; };
    std::unique_ptr<CTavrin_DlgRules> dialog = Open(std::move(host));
    CTavrin_DlgRules& d = *dialog;
    EXPECT_EQ(Status(d), "") << "a desktop that tells, and a file without faults";

    d.OnPick();
    const QList<QAction*> picks = d.PickMenu().actions();
    ASSERT_EQ(picks.size(), 2);
    // A '&' in a title is doubled in the menu text, so Qt shows it as written instead of taking it
    // as a shortcut.
    EXPECT_TRUE(picks[0]->text().contains("Dota && co")) << "a title's '&' is no shortcut mark";
    // The entry without an id fills the title field (index 1). The entry with an id fills the id
    // field (index 0).
    picks[1]->trigger();
    EXPECT_EQ(d.Field().currentIndex(), 1) << "without an id, its title";
    EXPECT_EQ(d.Pattern().text(), "Untitled");
    picks[0]->trigger();
    EXPECT_EQ(d.Field().currentIndex(), 0);
    EXPECT_EQ(d.Pattern().text(), "steam_app_570");
    d.PickMenu().close();

    // inFront returns nothing yet, so the test reports that no application is in front.
    d.OnTest();
    EXPECT_NE(Status(d).find(Text("IDS_RULES_NOTHING_IN_FRONT")), std::string::npos) << Status(d);
    // The id "blender" does not match steam_app_*, but the title contains "Blender". Rule 2
    // therefore matches, gives profile 3 and becomes the chosen row.
    inFront = profiles::FocusedApplication{"blender", "scene.blend - Blender", ""};
    d.OnTest();
    EXPECT_NE(Status(d).find(Numbered("IDS_RULES_RULE_MATCHES", 2)), std::string::npos) << Status(d);
    EXPECT_NE(Status(d).find(Numbered("IDS_RULES_GIVES_PROFILE", 3)), std::string::npos) << Status(d);
    EXPECT_EQ(d.Table().indexOfTopLevelItem(d.Table().currentItem()), 1) << "the matching rule is chosen";
    // The rules as edited count, before they are saved.
    d.Otherwise().setCurrentIndex(0);
    // "editor" matches neither rule. Otherwise was just set to index 0, so the unsaved edit gives
    // profile 1.
    inFront = profiles::FocusedApplication{"editor", "notes", ""};
    d.OnTest();
    EXPECT_NE(Status(d).find(Text("IDS_RULES_NO_RULE_MATCHES")), std::string::npos) << Status(d);
    EXPECT_NE(Status(d).find(Numbered("IDS_RULES_GIVES_PROFILE", 1)), std::string::npos) << Status(d);
}

TEST_F(RulesDialogTest, NothingIsDroppedOrOverwrittenUnasked)
{
    WriteRules("app a = 1\n");
    std::unique_ptr<CTavrin_DlgRules> dialog = Open();
    CTavrin_DlgRules& d = *dialog;
    d.show();
    // Otherwise index 1 will be written as "otherwise = 2".
    d.Otherwise().setCurrentIndex(1);

    d.reject();  // answered No
    // Closing with edits asks whether to discard them. The fixture's default answer keeps the
    // dialog open.
    EXPECT_EQ(messages_.asked, std::vector<std::string>{Text("IDS_RULES_DISCARD")});
    EXPECT_TRUE(d.isVisible()) << "kept open with its edits";

    // A person changed the file meanwhile: it is replaced only when the user says so.
    WriteRules("app b = 2\n");
    // The file changed on disk after the dialog read it. Apply asks first, and the default answer
    // leaves the other person's text in place.
    EXPECT_FALSE(d.OnApply());
    EXPECT_EQ(messages_.asked.back(), Text("IDS_RULES_CHANGED_OUTSIDE"));
    EXPECT_EQ(ReadRules(), "app b = 2\n");
    messages_.SetNextAnswer(model::Answer::Yes);
    EXPECT_TRUE(d.OnApply());
    // With Yes, the dialog's own document replaces the file: the original rule plus the new
    // otherwise line.
    EXPECT_EQ(ReadRules(), "app a = 1\notherwise = 2\n");

    d.Otherwise().setCurrentIndex(2);
    messages_.SetNextAnswer(model::Answer::Yes);
    // Yes to the discard question closes the dialog without writing, so the file keeps index 1's
    // value.
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ReadRules(), "app a = 1\notherwise = 2\n") << "dropped as the user said";

    // A rules file that cannot be read is not opened, rather than overwritten.
    std::filesystem::remove(RulesPath());
    // A directory at the rules path cannot be read as a file, so LayOut must fail instead of
    // creating or overwriting one.
    std::filesystem::create_directory(RulesPath());
    CTavrin_DlgRules unreadable(nullptr, app_.Paths().rulesSkinFile, app_.Paths().skinFolder,
        RulesDialogHost{RulesPath(), &app_.Texts(), &messages_, false, {}, {}, {}, {}});
    EXPECT_FALSE(unreadable.LayOut());
    // rfind at position 0 checks that the shown message starts with the unreadable text; anything
    // after it is free.
    EXPECT_EQ(messages_.shown.back().rfind(Text("IDS_RULES_UNREADABLE"), 0), 0u) << messages_.shown.back();
}

TEST_F(RulesDialogTest, EveryTextFitsItsControlInEveryLanguage)
{
    // Every supported language is laid out afresh, since control sizes are fixed but text widths
    // vary.
    for (int language = 0; language < model::kSupportedLanguageCount; ++language) {
        app_.Texts().ChooseLanguageIndex(language);
        ASSERT_EQ(app_.Texts().LanguageIndex(), language);
        std::unique_ptr<CTavrin_DlgRules> dialog = Open();
        for (const ui::CPngButton* button : dialog->findChildren<ui::CPngButton*>()) {
            // Buttons need 8 pixels beyond their text and combo items 30. The otherwise label must
            // hold its text with no spare room.
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
            EXPECT_LE(needed, button->width()) << "language " << language << ": " << button->text().toStdString();
        }
        for (const QComboBox* combo : dialog->findChildren<QComboBox*>())
            for (int k = 0; k < combo->count(); ++k)
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(k)) + 30, combo->width())
                    << "language " << language << ": " << combo->itemText(k).toStdString();
        const QLabel* otherwise = dialog->findChild<QLabel*>("OTHERWISE_LABEL");
        ASSERT_NE(otherwise, nullptr);
        EXPECT_LE(otherwise->fontMetrics().horizontalAdvance(otherwise->text()), otherwise->width())
            << "language " << language << ": " << otherwise->text().toStdString();
    }
}

TEST_F(RulesDialogTest, RulesSavedFromTheWindowsMenuAreFollowedAtOnce)
{
    CTavrinDlg& window = OpenWithKeyboard();
    QAction* entry = nullptr;
    // The rules entry is found by its command number, stored as the action's data, not by its
    // text.
    for (QAction* action : window.WindowMenu().actions())
        if (action->data().toInt() == kCommandRules)
            entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().toStdString(), Text("IDS_MENU_FOCUS_RULES"));

    bool shown = false;
    // trigger() blocks while the modal dialog runs, so a timer polling every 5 ms finds it as the
    // active modal widget. It then stops and deletes itself, adds a rule and presses OK.
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* dialog = qobject_cast<CTavrin_DlgRules*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        shown = true;
        dialog->Pattern().setText("game");
        dialog->Profile().setCurrentIndex(1);
        dialog->OnAdd();
        dialog->OnOk();
    });
    poll->start(5);
    entry->trigger();  // returns once the dialog is closed
    ASSERT_TRUE(shown);
    // One id rule for "game" and no otherwise rule are expected to reach the follower as soon as
    // OK returns, with no restart.
    const profiles::FocusRules expected{{{profiles::FocusRule::Field::AppId, "game", 1}}, std::nullopt};
    EXPECT_EQ(window.FocusFollower()->Follower().Rules(), expected);
    // Reporting "game" in front makes the follower switch the keyboard. The switch is waited for
    // after pending keyboard work is done.
    window.FocusFollower()->OnFocus({"game", "", ""});
    WaitForKeyboardWork();
    EXPECT_TRUE(PumpUntil([&] { return window.Keyboard()->Active().ReadActiveProfile() == 1; }));
}

}  // namespace
}  // namespace tavrin::app
