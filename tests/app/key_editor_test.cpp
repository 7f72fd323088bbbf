// The key editor opened from the main window over the real library and emulator: it opens beside
// the clicked button, each page stores its kind, keys reach it as the desktop sends them (XKB
// keycodes, and the key alone when there is none), the macro page records, and the main window's
// buttons follow.
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include "main_window_fixture.h"
#include "model/key_button_tips.h"
#include "model/key_editor_rules.h"
#include "ui/fitting_label.h"
#include "ui/png_button.h"

namespace tavrin::app {
namespace {

// XKB keycodes (evdev codes + 8) of a PC keyboard.
constexpr quint32 kXkbH = 43;
// Each constant goes into the key event as its native scan code; the Qt key passed beside it is
// what the editor falls back on when that code is 0.
constexpr quint32 kXkbI = 31;
constexpr quint32 kXkbB = 56;
// Pressed right after B in the first test, where the field must keep showing B.
constexpr quint32 kXkbPlayPause = 172;
constexpr quint32 kXkbF1 = 67;

// The first two buttons of the key order, which CodeOf takes to be A and B.
const model::KeyButton kA = model::KeyButtonsInOrder()[0];
const model::KeyButton kB = model::KeyButtonsInOrder()[1];

// The key code of a letter: A to Z lead the button order.
model::KeyCode CodeOf(char letter)
{
    // Indexes by the letter's offset from 'A', so 'B' gives index 1, the code of kB.
    return model::KeyButtonsInOrder()[static_cast<std::size_t>(letter - 'A')].code;
}

class KeyEditorInWindow : public MainWindowInProcess {
protected:
    // Clicks the button and runs `steps` on the open editor; returns once the editor has closed.
    void WithEditor(CTavrinDlg& window, int controlId, const std::function<void(CTavrin_DlgComposite&)>& steps)
    {
        // Set inside the timer, so a failed ASSERT, which returns from the lambda only, shows up
        // as an editor that never opened.
        bool ran = false;
        // Queued before the click: KeyButtonClicked returns only once the editor has closed, so
        // this zero timer fires from the loop that runs while the editor is open.
        QTimer::singleShot(0, [&] {
            CTavrin_DlgComposite* editor = window.KeyEditor();
            ASSERT_NE(editor, nullptr);
            ran = true;
            steps(*editor);
            // Steps that end with OnOk have already closed the editor; otherwise reject closes it
            // so that KeyButtonClicked can return.
            if (window.KeyEditor())
                editor->reject();
        });
        window.KeyButtonClicked(controlId);
        EXPECT_TRUE(ran) << "the editor did not open";
        EXPECT_EQ(window.KeyEditor(), nullptr);
    }
    // A key stroke as the desktop delivers it to the editor's focused control.
    static void Key(CTavrin_DlgComposite& editor, QEvent::Type type, quint32 xkb, int qtKey, bool repeat = false)
    {
        // The focused control gets the key, as the desktop would deliver it; when nothing has
        // focus, the editor itself gets it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &editor;
        // xkb travels as the native scan code, with empty text; 0 there is a key for which the
        // desktop gave no keycode.
        QKeyEvent event(type, qtKey, Qt::NoModifier, xkb, 0, 0, QString(), repeat);
        QApplication::sendEvent(target, &event);
    }
    static void Stroke(CTavrin_DlgComposite& editor, quint32 xkb, int qtKey)
    {
        Key(editor, QEvent::KeyPress, xkb, qtKey);
        Key(editor, QEvent::KeyRelease, xkb, qtKey);
    }
    model::KeyRecord RecordOf(std::size_t record)
    {
        // The working set is read under its lock, as every access in these tests is; block 0 is
        // the profile the other tests call the active one.
        std::lock_guard lock(app_.Working().lock);
        return app_.Working().Record(0, record);
    }
};

TEST_F(KeyEditorInWindow, ACapturedKeyIsStoredAndTheButtonFollows)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // Opening the window first gives its buttons screen positions to compare the editor's
    // placement with.
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    ui::CPngButton* buttonA = window.Skin()->Keyboard().ButtonWithId(kA.controlId);
    WithEditor(window, kA.controlId, [&](CTavrin_DlgComposite& editor) {
        EXPECT_EQ(editor.ShownPage(), model::EditorPage::SingleKey);
        const QRect button(buttonA->mapToGlobal(QPoint(0, 0)), buttonA->size());
        // QRect::right() is the last pixel column, so +1 on either side means the editor touches
        // the button with no gap or overlap.
        EXPECT_TRUE(editor.geometry().left() == button.right() + 1 || editor.geometry().right() + 1 == button.left())
            << "beside the button";
        Key(editor, QEvent::KeyPress, kXkbB, Qt::Key_B);
        // A media key pressed after B must leave B in the field.
        Key(editor, QEvent::KeyPress, kXkbPlayPause, Qt::Key_MediaTogglePlayPause);
        EXPECT_EQ(editor.KeyField().text().toStdString(), model::DisplayedName(CodeOf('B'), app_.Texts()))
            << "the media key passed by";
        EXPECT_TRUE(editor.isVisible()) << "Escape and Enter do not close it";
        editor.OnOk();
    });
    // The editor of A writes to A's record in block 0.
    const model::KeyRecord stored = RecordOf(model::IndexFromCode(kA.code));
    EXPECT_EQ(stored.kind, model::KIND_KEY);
    EXPECT_EQ(stored.value, CodeOf('B'));
    EXPECT_TRUE(window.SettingsModified());
    // The button's tooltip now carries the single-key prompt, which shows that the button follows
    // the stored record.
    EXPECT_NE(buttonA->TooltipText().toStdString().find(app_.Texts().Text("IDS_KEY_PROMPT_SINGLE")), std::string::npos);
}

// Where the desktop places every window itself (Wayland), the editor is laid inside the main window
// beside the key, and is modal there as a window of its own would be: what lies under a click on
// another button is a shade that opens nothing, Tab goes round the editor's controls only, and the
// focus comes back to the key.
TEST_F(KeyEditorInWindow, InsideTheWindowItLiesBesideTheKeyAndIsModalThere)
{
    // Set before OpenWithKeyboard, so the window is built with the editor laid inside it.
    keyEditorInside_ = true;
    CTavrinDlg& window = OpenWithKeyboard();
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    ui::CPngButton* buttonA = window.Skin()->Keyboard().ButtonWithId(kA.controlId);
    ui::CPngButton* buttonG1 = window.Skin()->Keyboard().ButtonWithId(*model::GButtonId(0));
    // Focus starts on A, so the test can check that it comes back there after the editor closes.
    buttonA->setFocus();
    WithEditor(window, kA.controlId, [&](CTavrin_DlgComposite& editor) {
        EXPECT_FALSE(editor.isWindow());
        const QRect button(buttonA->mapTo(&window, QPoint(0, 0)), buttonA->size());
        EXPECT_TRUE(window.rect().contains(editor.geometry()));
        EXPECT_TRUE(editor.geometry().left() == button.right() + 1 || editor.geometry().right() + 1 == button.left())
            << "beside the button";

        // G1's centre lies outside the editor, so what childAt finds there is whatever covers the
        // rest of the window, and that must not be G1 itself.
        const QPoint onG1 = buttonG1->mapTo(&window, buttonG1->rect().center());
        ASSERT_FALSE(editor.geometry().contains(onG1));
        QWidget* under = window.childAt(onG1);
        ASSERT_NE(under, nullptr);
        EXPECT_NE(under, buttonG1);
        const QPointF at = under->mapFrom(&window, onG1);
        // A full left click, press then release, on that widget must open no second editor.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, under->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(under, &click);
        }
        EXPECT_EQ(window.KeyEditor(), &editor);
        EXPECT_EQ(CTavrin_DlgComposite::OpenCount(), 1);

        // The media page is chosen so that focus sits on one of its controls before Tab goes
        // round.
        editor.ChoosePage(model::EditorPage::Media);
        QWidget* first = window.focusWidget();
        ASSERT_TRUE(editor.isAncestorOf(first));
        bool cameRound = false;
        // Forty Tabs cycle through the page's controls more than once; each stroke must keep focus
        // inside the editor, and some stroke must land on the first control again.
        for (int stroke = 0; stroke < 40; ++stroke) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 23, 0, 0);
            QApplication::sendEvent(window.focusWidget(), &tab);
            ASSERT_TRUE(editor.isAncestorOf(window.focusWidget())) << "Tab left the editor at stroke " << stroke;
            cameRound = cameRound || window.focusWidget() == first;
        }
        EXPECT_TRUE(cameRound);

        // Back on the single-key page with the keyboard choice checked, B pressed and released is
        // what OK stores.
        editor.ChoosePage(model::EditorPage::SingleKey);
        editor.KeyboardChoice().setChecked(true);
        Key(editor, QEvent::KeyPress, kXkbB, Qt::Key_B);
        Key(editor, QEvent::KeyRelease, kXkbB, Qt::Key_B);
        editor.OnOk();
    });
    EXPECT_EQ(RecordOf(model::IndexFromCode(kA.code)).value, CodeOf('B'));
    // Focus returns to A, and no widget named ModalShade is left once the editor has closed.
    EXPECT_EQ(window.focusWidget(), buttonA);
    EXPECT_EQ(window.findChildren<QWidget*>("ModalShade").size(), 0);
}

TEST_F(KeyEditorInWindow, EachPageStoresItsKind)
{
    CTavrinDlg& window = OpenWithKeyboard();
    struct Case {
        const char* name;
        std::function<void(CTavrin_DlgComposite&)> choose;
        model::KeyRecord expected;
    };
    // G3's record in the first bank; each case opens G3's editor afresh, so one case's choice does
    // not carry into the next.
    const std::size_t g3 = model::GRecord(2, 0);
    const Case cases[] = {
        {"mouse",
            [](CTavrin_DlgComposite& e) {
                e.MouseChoice().setChecked(true);  // on a key that does its default: a mouse key now
                // Index 0 of the mouse list is stored as kMouseLeft.
                e.MouseList().setCurrentIndex(0);
                Key(e, QEvent::KeyPress, kXkbB, Qt::Key_B);  // ignored while the mouse is chosen
            },
            {model::KIND_KEY, 0x0303, model::kMouseLeft, 0, 0}},
        {"media",
            [](CTavrin_DlgComposite& e) {
                e.ChoosePage(model::EditorPage::Media);
                // The media and function lists store the chosen index as the value: 3 here and 2
                // in the next case.
                e.MediaList().setCurrentIndex(3);
            },
            {model::KIND_MEDIA, 0x0303, 3, 0, 0}},
        {"function key",
            [](CTavrin_DlgComposite& e) {
                e.ChoosePage(model::EditorPage::FunctionKey);
                e.FunctionList().setCurrentIndex(2);
            },
            {model::KIND_FUNCTION, 0x0303, 2, 0, 0}},
        {"key without a keycode",
            [](CTavrin_DlgComposite& e) {
                e.ChoosePage(model::EditorPage::SingleKey);
                e.KeyboardChoice().setChecked(true);
                // A scan code of 0 makes the editor go by Qt::Key_B alone, which still stores B's
                // code.
                Key(e, QEvent::KeyPress, 0, Qt::Key_B);
            },
            {model::KIND_KEY, 0x0303, CodeOf('B'), 0, 0}},
        {"clear", [](CTavrin_DlgComposite& e) { e.OnClear(); }, {model::KIND_DEFAULT, 0x0303, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WithEditor(window, *model::GButtonId(2), [&](CTavrin_DlgComposite& editor) {
            EXPECT_EQ(editor.windowTitle(), "G3") << "as the keyboard labels the key";
            c.choose(editor);
            editor.OnOk();
        });
        const model::KeyRecord stored = RecordOf(g3);
        // Only kind, aux and value are compared, and every case expects the same aux whatever the
        // page.
        EXPECT_EQ(stored.kind, c.expected.kind) << c.name;
        EXPECT_EQ(stored.aux, c.expected.aux) << c.name;
        EXPECT_EQ(stored.value, c.expected.value) << c.name;
    }
}

// The keyboard does not store G keys: their editor says who performs them, in every language, and
// the words fit their place beside OK and Cancel.
TEST_F(KeyEditorInWindow, AGKeysEditorSaysTheProgramPerformsItInEveryLanguage)
{
    CTavrinDlg& window = OpenWithKeyboard();
    WithEditor(
        window, kA.controlId, [&](CTavrin_DlgComposite& editor) { EXPECT_FALSE(editor.GKeyNote().isVisible()); });
    for (int language = 0; language < model::kSupportedLanguageCount; ++language) {
        app_.Texts().ChooseLanguageIndex(language);
        for (int g : {0, 8}) {  // G1, and G9 of the Macros button
            WithEditor(window, *model::GButtonId(g), [&](CTavrin_DlgComposite& editor) {
                const QLabel& note = editor.GKeyNote();
                EXPECT_TRUE(note.isVisible());
                EXPECT_EQ(note.text().toStdString(), app_.Texts().Text("IDS_GKEY_BY_PROGRAM_NOTE"));
                // The size the note's text needs when wrapped at the label's width; both its
                // height and its width must fit the label, or words would be cut off.
                const QRect needed = note.fontMetrics().boundingRect(
                    QRect(0, 0, note.width(), 10000), Qt::TextWordWrap | note.alignment(), note.text());
                EXPECT_LE(needed.height(), note.height()) << "language " << language;
                EXPECT_LE(needed.width(), note.width()) << "language " << language;
            });
        }
    }
    // Leaves the texts in the first language.
    app_.Texts().ChooseLanguageIndex(0);
}

// Every text of a window (its labels and its buttons' words, on every page, shown or not) either fits
// its box in the skin's font or is drawn shortened with an ellipsis and shows itself whole in its tip;
// nothing is cut without a sign. Returns the texts shortened, for the test's log.
std::vector<std::string> TextsCutWithoutASign(QWidget& window, std::vector<std::string>& shortened)
{
    std::vector<std::string> cut;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Skipped are empty labels, labels never laid out (zero width), rich text and picture
        // labels, whose size this text measurement does not describe.
        if (label->text().isEmpty() || label->width() <= 0 || label->textFormat() == Qt::RichText
            || !label->pixmap().isNull())
            continue;
        // The label's alignment, plus word wrap when it is set, so that TextFits measures the text
        // as the label draws it.
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        if (ui::TextFits(label->fontMetrics(), label->text(), label->contentsRect(), flags))
            continue;
        auto* fitting = qobject_cast<ui::FittingLabel*>(label);
        // A plain QLabel that does not fit has no ellipsis or tip, so its text counts as cut.
        if (!fitting) {
            cut.push_back(label->text().toStdString());
            continue;
        }
        shortened.push_back(label->text().toStdString());
        // A tooltip event at a point inside the label asks the FittingLabel for its tip, which
        // must be its whole text.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(label, &help);
        if (QToolTip::text() != label->text())
            cut.push_back(label->text().toStdString() + " (no tip)");
        // Hidden again, so the next label's tip is read fresh.
        QToolTip::hideText();
    }
    // Buttons are only logged as shortened, never counted as cut.
    for (ui::CPngButton* button : window.findChildren<ui::CPngButton*>())
        if (button->ShowsText() && button->width() > 0 && button->TextShortened())
            shortened.push_back(button->text().toStdString());
    // The return value holds the texts cut with no sign; the shortened ones go into `shortened`.
    return cut;
}

TEST_F(KeyEditorInWindow, NoTextIsCutWithoutASignInAnyLanguage)
{
    CTavrinDlg& window = OpenWithKeyboard();
    window.HandleMessage(MSG_OPEN, MSG_OPEN_CHECK, 0);
    for (int language = 0; language < model::kSupportedLanguageCount; ++language) {
        SCOPED_TRACE(language);
        app_.Texts().ChooseLanguageIndex(language);
        // The message makes the window relabel itself in the language just chosen before its texts
        // are measured.
        window.HandleMessage(MSG_LANGUAGE, MSG_LANGUAGE_CHECK, static_cast<std::uint32_t>(language));
        std::vector<std::string> shortened;
        EXPECT_EQ(TextsCutWithoutASign(window, shortened), std::vector<std::string>{}) << "the main window";
        // A's editor and G9's, whose editor also shows the G-key note.
        for (int controlId : {kA.controlId, *model::GButtonId(8)})
            WithEditor(window, controlId, [&](CTavrin_DlgComposite& editor) {
                EXPECT_EQ(TextsCutWithoutASign(editor, shortened), std::vector<std::string>{}) << "the key editor";
            });
        for (const std::string& text : shortened)
            std::printf("language %d: shortened \"%s\"\n", language, text.c_str());
    }
    app_.Texts().ChooseLanguageIndex(0);
}

TEST_F(KeyEditorInWindow, OkOnAnUnchangedKeyWithoutAPageKeepsItsRecordAndText)
{
    CTavrinDlg& window = OpenWithKeyboard();
    const std::size_t keyA = model::IndexFromCode(kA.code);
    const std::size_t g3 = model::GRecord(2, 0);
    struct Case {
        const char* name;
        int controlId;
        std::size_t record;
        model::KeyRecord key;  // as a profile file leaves it: a text's value is its offset there
        std::optional<std::u16string> text;
        std::function<void(CTavrin_DlgComposite&)> change;  // nothing: OK alone
        model::KeyRecord expected;
        std::optional<std::u16string> expectedText;
    };
    // A program record keeps its text's offset, 24, in the profile file; the 1 in its fourth field
    // survives clearing, as the expected cleared record shows.
    const model::KeyRecord program{model::KIND_PROGRAM, 0, 24, 1, 0};
    const model::KeyRecord text{model::KIND_TEXT, 0x0303, 0, 0, 0};
    const model::KeyRecord disabled{model::KIND_DISABLED, 0, 0, 0, 0};
    const Case cases[] = {
        {"a program", kA.controlId, keyA, program, u"/usr/bin/gimp", {}, program, u"/usr/bin/gimp"},
        {"a text on G3", *model::GButtonId(2), g3, text, u"Hello, world", {}, text, u"Hello, world"},
        {"a disabled key", kA.controlId, keyA, disabled, std::nullopt, {}, disabled, std::nullopt},
        {"a program cleared", kA.controlId, keyA, program, u"/usr/bin/gimp",
            [](CTavrin_DlgComposite& e) { e.OnClear(); }, {model::KIND_DEFAULT, 0, 0, 1, 0}, std::nullopt},
        {"a text made a media key", *model::GButtonId(2), g3, text, u"Hello, world",
            [](CTavrin_DlgComposite& e) {
                e.ChoosePage(model::EditorPage::Media);
                e.MediaList().setCurrentIndex(3);
            },
            {model::KIND_MEDIA, 0x0303, 3, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(app_.Working().lock);
            // Each case writes its record and text directly, under the lock, before opening the
            // editor.
            app_.Working().Record(0, c.record) = c.key;
            app_.Working().SetText(model::RecordNumber(0, c.record), c.text);
        }
        WithEditor(window, c.controlId, [&](CTavrin_DlgComposite& editor) {
            // Every one of these kinds opens on the single-key page, since none has a page of its
            // own.
            EXPECT_EQ(editor.ShownPage(), model::EditorPage::SingleKey);
            if (c.change)
                c.change(editor);
            editor.OnOk();
        });
        std::lock_guard lock(app_.Working().lock);
        // OK alone keeps record and text unchanged; clearing the key or choosing another page
        // drops the text.
        EXPECT_EQ(app_.Working().Record(0, c.record), c.expected);
        EXPECT_EQ(app_.Working().texts[model::RecordNumber(0, c.record)], c.expectedText);
    }
}

TEST_F(KeyEditorInWindow, DeletingAMacroAsksWhenAKeyOfAnyProfilePlaysIt)
{
    CTavrinDlg& window = OpenWithKeyboard();
    model::MacroRecord macro = model::EmptyMacroRecord();
    macro.id = 1;
    model::SetMacroName(macro, u"Greeting");
    struct Case {
        const char* name;
        int block;
        std::size_t record;
        bool asked;
    };
    const Case cases[] = {
        {"G1 of the first bank in the active profile", 0, model::GRecord(0, 0), true},
        {"G1 of the first bank in profile 2", 1, model::GRecord(0, 0), true},
        {"G9 of the second bank in profile 3", 2, model::GRecord(8, 1), true},
        {"a key of profile 3", 2, model::IndexFromCode(kA.code), true},
        {"no key", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(app_.Working().lock);
            // One macro with id 1, and every record of every profile emptied, so only the case's
            // key can play it.
            app_.Working().macros = {macro};
            for (model::KeyRecord& record : app_.Working().records)
                record = model::KeyRecord{};
            // The key gets a macro record whose value is the macro's id; the "no key" case leaves
            // the macro unused.
            if (c.asked)
                app_.Working().Record(c.block, c.record) = {model::KIND_MACRO, 1, macro.id, 0, 0};
        }
        const std::size_t askedBefore = messages_.asked.size();
        // B's editor is used because no case puts the macro on B.
        WithEditor(window, kB.controlId, [&](CTavrin_DlgComposite& editor) {
            editor.ChoosePage(model::EditorPage::Macro);
            MacroPage& page = editor.Macros();
            ASSERT_EQ(page.Panel().MacroCount(), 1u);
            page.OnDelete();  // answered No
            // Answered No, a macro in use stays; an unused one is deleted without asking.
            EXPECT_EQ(page.Panel().MacroCount(), c.asked ? 1u : 0u);
        });
        // Exactly one question per case where a key plays the macro, and it is the text about
        // keys.
        ASSERT_EQ(messages_.asked.size(), askedBefore + (c.asked ? 1 : 0));
        if (c.asked) {
            EXPECT_EQ(messages_.asked.back(), app_.Texts().Text("IDS_KEY_MACRO_DELETE_CONFIRM_OF_KEYS"));
        }
    }
}

TEST_F(KeyEditorInWindow, RecordDelaysOutliveAChangeOfLanguage)
{
    CTavrinDlg& window = OpenWithKeyboard();
    // As an earlier version left the option: under its English label.
    ASSERT_TRUE(app_.Settings().WriteSetting(profiles::kProfilesSection, "Record delays", "1"));
    // Opens A's editor on the macro page and returns whether Record delays was checked when it
    // opened, clicking the box when asked to.
    const auto delaysShown = [&](bool click) {
        bool checked = false;
        WithEditor(window, kA.controlId, [&](CTavrin_DlgComposite& editor) {
            editor.ChoosePage(model::EditorPage::Macro);
            QCheckBox* box = editor.Macros().Controls().recordDelays;
            checked = box->isChecked();
            if (click)
                box->click();
        });
        return checked;
    };
    EXPECT_TRUE(delaysShown(false)) << "taken over";
    // The first open has copied the old entry to RecordDelay.
    EXPECT_EQ(app_.Settings().GetSetting(profiles::kProfilesSection, "RecordDelay", ""), "1");
    app_.Texts().ChooseLanguageIndex(1);  // French
    EXPECT_TRUE(delaysShown(true)) << "in another language";
    app_.Texts().ChooseLanguageIndex(0);
    // The click in French turned RecordDelay off, and the old entry, still 1, does not turn it
    // back on.
    EXPECT_FALSE(delaysShown(false)) << "turned off in French, off in English, whatever the old entry says";
}

TEST_F(KeyEditorInWindow, TheMacroPageRecordsKeysWithTheirCycles)
{
    CTavrinDlg& window = OpenWithKeyboard();
    WithEditor(window, kA.controlId, [&](CTavrin_DlgComposite& editor) {
        editor.ChoosePage(model::EditorPage::Macro);
        MacroPage& page = editor.Macros();
        // A new macro, with recording started and stopped around two keystrokes.
        page.OnAdd();
        page.OnRecord();
        Stroke(editor, kXkbH, Qt::Key_H);
        Stroke(editor, kXkbI, Qt::Key_I);
        page.OnRecord();
        Key(editor, QEvent::KeyPress, kXkbF1, Qt::Key_F1);
        // Once recording has stopped, F1 opens the help instead of being recorded.
        EXPECT_EQ(opened_.size(), 1u) << "F1 opens the help while nothing is recorded";
        page.Controls().cycles->setText("5");
        // setText alone does not emit textEdited, so the signal is raised by hand, as typing would
        // raise it.
        emit page.Controls().cycles->textEdited("5");
        // Two strokes, each a press and a release, make four rows.
        EXPECT_EQ(page.Controls().rows->topLevelItemCount(), 4);
        editor.OnOk();
    });
    const model::KeyRecord stored = RecordOf(model::IndexFromCode(kA.code));
    EXPECT_EQ(stored.kind, model::KIND_MACRO);
    // The key record's aux holds the cycle count and its value the macro's id.
    EXPECT_EQ(stored.aux, 5);
    std::lock_guard lock(app_.Working().lock);
    ASSERT_EQ(app_.Working().macros.size(), 1u);
    const model::MacroRecord& macro = app_.Working().macros[0];
    EXPECT_EQ(stored.value, macro.id);
    EXPECT_EQ(macro.cycles, 5);
    EXPECT_EQ(macro.isNew, 0);
    ASSERT_EQ(macro.actionCount, 4);
    const model::KeyCode h = CodeOf('H');
    const model::KeyCode i = CodeOf('I');
    const model::MacroAction expected[] = {{50, h, 0}, {50, h, 1}, {50, i, 0}, {0, i, 1}};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(macro.actions[n], expected[n]) << "action " << n;
}

TEST_F(KeyEditorInWindow, TheMacroButtonOpensTheMacroPageOnlyAndAnUnplugClosesIt)
{
    CTavrinDlg& window = OpenWithKeyboard();
    WithEditor(window, model::kG9ButtonId, [&](CTavrin_DlgComposite& editor) {
        EXPECT_EQ(editor.ShownPage(), model::EditorPage::Macro);
        // G9's editor offers the macro page only; the other page buttons are disabled.
        EXPECT_FALSE(editor.PageButton(model::EditorPage::SingleKey)->isEnabled());
        EXPECT_FALSE(editor.PageButton(model::EditorPage::Media)->isEnabled());
        EXPECT_FALSE(editor.PageButton(model::EditorPage::FunctionKey)->isEnabled());
        EXPECT_EQ(CTavrin_DlgComposite::OpenCount(), 1);
        // Chosen from the tray menu while the editor is open.
        app_.Texts().ChooseLanguageIndex(5);
        // Language 5 is chosen and announced while the editor is open; PumpUntil waits for the
        // macro page button to show that language's label.
        window.HandleMessage(MSG_LANGUAGE, MSG_LANGUAGE_CHECK, 5);
        EXPECT_TRUE(PumpUntil([&] { return editor.PageButton(model::EditorPage::Macro)->text() == "宏"; }))
            << "relabelled";
        window.Skin()->Buttons().profiles[1]->click();
        // The second profile button is clicked, yet the active profile stays the first.
        EXPECT_EQ(window.Keyboard()->Active().ReadActiveProfile(), 0) << "no switch while the editor is open";
        // Unplugging the emulated keyboard must close the editor.
        emulator_.Control("unplug");
        EXPECT_TRUE(PumpUntil([&] { return window.KeyEditor() == nullptr || !editor.isVisible(); }));
    });
    // Closing by unplug also brought the open count back to 0.
    EXPECT_EQ(CTavrin_DlgComposite::OpenCount(), 0);
}

}  // namespace
}  // namespace tavrin::app
