/*
 * The key editor dialog builds its controls from the skin in LayOut, which must succeed before
 * anything else is called, because it creates the macro page and every control the other methods
 * use. At opening it reads the record and macro list under the working copy's lock and lets the
 * core pick the page and the starting choices. While the user works, kind_ tracks what applying
 * will store: choosing a page, Clear, capturing a key and choosing the mouse each change it.
 * ApplyComposite commits the macro list, stores the assignment the core derives from the choices,
 * and resets the macro page to the committed list. Key strokes reach the editor through an
 * application-wide event filter, which is installed at the end of LayOut and removed in done and
 * in the destructor.
 */
#include "app/key_editor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <chrono>
#include <mutex>
#include <optional>

#include "app/qt_key_events.h"
#include "model/assignable_functions.h"
#include "model/key_table.h"
#include "profiles/g_key_notices.h"
#include "profiles/macro_commit.h"
#include "profiles/working_copy_edits.h"
#include "ui/fitting_label.h"
#include "ui/modal_shade.h"

namespace tavrin::app {
namespace {

using model::EditorPage;

// One page's pictures: the whole window in each state, the page's controls and active tab drawn.
struct PagePictures {
    ui::SkinPicture normal;
    ui::SkinPicture over;
    ui::SkinPicture down;
    // For pages without a disabled picture this is set to the normal picture.
    ui::SkinPicture disable;
};

// Holds one set per entry of kPagePictureFiles, in the same order; macroOnly is filled from the
// "macro2" files.
struct EditorPictures {
    PagePictures key;
    PagePictures macro;
    PagePictures macroOnly;
    PagePictures media;
    PagePictures function;
};

// Each page's pictures by the prefix of their file names; the pages without a disabled state use
// the normal picture for it.
constexpr std::array<std::pair<const char*, bool>, 5> kPagePictureFiles
    = {{{"key", false}, {"macro", true}, {"macro2", true}, {"media", false}, {"function", false}}};

// Builds "prefix_state.jpg" names page by page, in the order normal, over, down, disable, and
// skips disable where the flag is false. That gives 17 names, for example "key_normal.jpg" and
// "macro_disable.jpg". Pictures reads them back by position, so the two functions must keep the
// same order.
std::vector<std::string> PictureFileNames()
{
    std::vector<std::string> names;
    for (const auto& [prefix, hasDisable] : kPagePictureFiles)
        for (const char* state : {"normal", "over", "down", "disable"})
            if (hasDisable || std::string_view(state) != "disable")
                names.push_back(std::string(prefix) + "_" + state + ".jpg");
    return names;
}

ui::SkinPictureSet& PictureFiles()
{
    // Built once from the names; LayOut hands this same set to ReleaseDoubleSizeOnClose.
    static ui::SkinPictureSet files(PictureFileNames());
    return files;
}

// Loaded once per run; nothing when one is missing.
const EditorPictures* Pictures(const std::string& folder)
{
    // Cached only after a successful load, so a failed load is tried again on the next call. After
    // success, later calls ignore their folder.
    static std::optional<EditorPictures> pictures;
    if (pictures)
        return &*pictures;
    const std::vector<ui::SkinPicture>* loaded = PictureFiles().Load(folder);
    if (!loaded)
        return nullptr;
    // next walks the loaded pictures in the order PictureFileNames wrote them: key takes 0 to 2,
    // macro 3 to 6, macro2 7 to 10, media 11 to 13 and function 14 to 16.
    std::size_t next = 0;
    std::array<PagePictures, kPagePictureFiles.size()> pages;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        pages[page].normal = (*loaded)[next++];
        pages[page].over = (*loaded)[next++];
        pages[page].down = (*loaded)[next++];
        pages[page].disable = kPagePictureFiles[page].second ? (*loaded)[next++] : pages[page].normal;
    }
    // The pages array follows kPagePictureFiles, which matches the order of EditorPictures'
    // fields.
    pictures = EditorPictures{pages[0], pages[1], pages[2], pages[3], pages[4]};
    return &*pictures;
}

// The skin keys of the four page buttons and the page each one shows; LayOut connects each to
// ChoosePage, and PageButton looks a page up here.
constexpr std::array<std::pair<const char*, EditorPage>, 4> kPageButtons
    = {{{"CONTROL_SING", EditorPage::SingleKey}, {"CONTROL_MACRO", EditorPage::Macro},
        {"CONTROL_MEDIA", EditorPage::Media}, {"CONTROL_FUNCTION", EditorPage::FunctionKey}}};

}  // namespace

CTavrin_DlgComposite::CTavrin_DlgComposite(
    QWidget* parent, const std::string& layoutFile, const std::string& skinFolder, KeyEditorHost host)
    : ui::SkinnedDialog(parent, layoutFile, skinFolder, openCount_, host.help)
    , host_(std::move(host))
{
    setObjectName("KeyEditor");
    setWindowTitle(QString::fromStdString(host_.title));
    // Inside the parent the editor becomes a plain child widget instead of a top-level window.
    if (host_.insideParent)
        setWindowFlags(Qt::Widget);
    // With no clock from the host, the steady clock in milliseconds is used; the macro page
    // receives this same function below.
    if (!host_.clockMs)
        host_.clockMs = [] {
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        };
}

CTavrin_DlgComposite::~CTavrin_DlgComposite()
{
    // Also runs when the dialog is destroyed without done having removed the filter.
    qApp->removeEventFilter(this);
}

bool CTavrin_DlgComposite::LayOut()
{
    // Without its pictures the editor is not laid out, and the caller gets false.
    if (!ApplyDialogSkin(Pictures(SkinFolder()) != nullptr, "the key editor's pictures"))
        return false;
    ReleaseDoubleSizeOnClose(PictureFiles());

    // Has no command, but it is kept in buttons_ so that SetPagePictures gives it the page
    // pictures.
    AddButton("CONTROL_KEY", {});
    AddButton("CONTROL_CLOSE", [this] { reject(); });
    // Structured bindings cannot be captured by a C++17 lambda, so page is copied into the capture
    // list.
    for (const auto& [key, page] : kPageButtons)
        AddButton(key, [this, page = page] { ChoosePage(page); });
    AddButton("CONTROL_CLEAR", [this] { OnClear(); });
    AddButton("CONTROL_OSK", [this] { host_.messages->ShowMessage(Text("IDS_KEY_EDITOR_ON_SCREEN")); });
    AddButton("CONTROL_OK", [this] { OnOk(); });
    AddButton("CONTROL_CANCEL", [this] { reject(); });
    title_ = AddSkinControl("CONTROL_TITLE", new ui::FittingLabel(this));
    keyHint_ = AddSkinControl("KEY_SETTING", new ui::FittingLabel(this));
    singleHint_ = AddSkinControl("TISHI_SINGLE_STATIC", new ui::FittingLabel(this));
    keyboardChoice_ = AddSkinControl("FUNC_KEY_RADIO_KB", new QRadioButton(this));
    keyboardLabel_ = AddSkinControl("FUNC_KEY_STATIC_KB", new ui::FittingLabel(this));
    keyField_ = AddSkinControl("FUNC_KEY_INPUT", new QLineEdit(this));
    mouseChoice_ = AddSkinControl("FUNC_KEY_RADIO_MOU", new QRadioButton(this));
    mouseLabel_ = AddSkinControl("FUNC_KEY_STATIC_MOU", new ui::FittingLabel(this));
    mouseList_ = AddSkinControl("FUNC_KEY_COMBO_MOU", new QComboBox(this));
    mediaHint_ = AddSkinControl("MEDIA_SETTING_TISHI", new ui::FittingLabel(this));
    mediaList_ = AddSkinControl("FUNC_MEDIA_SELECT", new QComboBox(this));
    functionHint_ = AddSkinControl("FUNCTION_KEY_SETTING_TISHI", new ui::FittingLabel(this));
    functionList_ = AddSkinControl("FUNC_FUNCTION_SELECT", new QComboBox(this));
    gKeyNote_ = AddSkinControl("GKEY_NOTE", new ui::FittingLabel(this));
    for (QLabel* hint : {singleHint_, mediaHint_, functionHint_, gKeyNote_})
        hint->setWordWrap(true);
    // The G key note is shown only on a G key record.
    gKeyNote_->setVisible(model::IsGKeyRecord(host_.record));
    // The key field shows only what the opening, Capture and OnClear write into it; it never takes
    // focus, so key strokes reach the filter instead.
    keyField_->setReadOnly(true);
    keyField_->setFocusPolicy(Qt::NoFocus);

    MacroPageControls macro;
    macro.nameLabel = AddSkinControl("MARCO_NAME_SETTING", new ui::FittingLabel(this));
    macro.names = AddSkinControl("FUNC_MACRO_LIST", new QComboBox(this));
    macro.rows = AddSkinControl("FUNC_MACRO_LIST2", new QTreeWidget(this));
    macro.add = AddButton("FUNC_MACRO_ADD", {});
    macro.remove = AddButton("FUNC_MACRO_DELETE", {});
    macro.record = AddButton("FUNC_MACRO_RECORD", {});
    macro.toTop = AddButton("FUNC_MACRO_UP_TOP", {});
    macro.up = AddButton("FUNC_MACRO_UP", {});
    macro.down = AddButton("FUNC_MACRO_DOWN", {});
    macro.toBottom = AddButton("FUNC_MACRO_DOWN_BOTTOM", {});
    macro.deleteRow = AddButton("FUNC_MACRO_DELETE2", {});
    macro.clearRows = AddButton("FUNC_MACRO_CLEAR", {});
    macro.undo = AddButton("FUNC_MACRO_UNDO", {});
    macro.redo = AddButton("FUNC_MACRO_REDO", {});
    macro.mouseClicks = AddSkinControl("FUNC_SELECT_COMBO_MOU", new QComboBox(this));
    macro.recordDelays = AddSkinControl("FUNC_MACRO_RECORD_DELAY", new QCheckBox(this));
    macro.recordDelaysLabel = AddSkinControl("FUNC_MACRO_RECORD_DELAY2", new ui::FittingLabel(this));
    macro.cyclesLabel = AddSkinControl("FUNC_MACRO_CYCLES_PROMPT", new ui::FittingLabel(this));
    macro.cycles = AddSkinControl("FUNC_MACRO_CYCLES", new QLineEdit(this));

    MacroPageHost macroHost;
    macroHost.texts = host_.texts;
    macroHost.messages = host_.messages;
    macroHost.settings = host_.settings;
    // Asked later, against the working copy as it is at that time, which keys play the given macro
    // id.
    macroHost.keysPlayMacro = [this](std::uint16_t id) { return profiles::KeysPlayingMacro(*host_.working, id); };
    macroHost.clockMs = host_.clockMs;
    {
        // The record and macro list are read under the working copy's lock, and the controls are
        // set up from them while the lock is still held.
        std::lock_guard lock(host_.working->lock);
        const model::EditorOpening opening
            = model::OpenEditorOn(host_.working->Record(host_.profile, host_.record), host_.macroOnly);
        macroPage_ = std::make_unique<MacroPage>(macro, std::move(macroHost), host_.working->macros, opening.macroId);
        openedKind_ = opening.kind;
        // Both kinds start equal; they differ only once the user gives the key another kind.
        kind_ = opening.kind;
        capturedKey_ = opening.capturedKey;
        // Must come before the list indexes are set: until SetTexts fills the combo boxes they are
        // empty, and setting an index on them would not select the opening's entry.
        SetTexts();
        keyboardChoice_->setChecked(!opening.mouseChosen);
        mouseChoice_->setChecked(opening.mouseChosen);
        mouseList_->setCurrentIndex(opening.mouseEntry);
        mediaList_->setCurrentIndex(opening.mediaEntry);
        functionList_->setCurrentIndex(opening.functionEntry);
        ShowPage(opening.shown);
    }
    // A record with no captured key leaves the field empty.
    keyField_->setText(capturedKey_ == model::kNoKey
            ? QString()
            : QString::fromStdString(model::DisplayedName(capturedKey_, *host_.texts)));
    // Enables only the control that belongs to the checked choice.
    const auto choose = [this] {
        keyField_->setEnabled(keyboardChoice_->isChecked());
        mouseList_->setEnabled(mouseChoice_->isChecked());
    };
    choose();
    // Choosing the mouse makes the key a mouse key, as capturing a key makes it that key.
    connect(keyboardChoice_, &QRadioButton::toggled, this, [this, choose] {
        choose();
        if (mouseChoice_->isChecked())
            kind_ = model::KIND_KEY;
    });
    // activated comes only from the user's choice, so the index set at opening leaves kind_ alone.
    connect(mouseList_, &QComboBox::activated, this, [this] { kind_ = model::KIND_KEY; });
    // The macro-only editor disables the three other page buttons and hides their hints.
    if (host_.macroOnly) {
        for (const EditorPage page : {EditorPage::SingleKey, EditorPage::Media, EditorPage::FunctionKey})
            PageButton(page)->setEnabled(false);
        for (QLabel* hint : {singleHint_, mediaHint_, functionHint_})
            hint->hide();
    }
    PlaceBesideButton();
    // Every key stroke of the editor's window comes here first: captured, recorded or let through.
    qApp->installEventFilter(this);
    return true;
}

// Each button is stored under its skin key; SetTexts, ShowPage and PageButton use at(), which
// throws for a key that was never added.
ui::CPngButton* CTavrin_DlgComposite::AddButton(const char* key, std::function<void()> command)
{
    ui::CPngButton* button = AddSkinButton(key, std::move(command));
    buttons_[key] = button;
    return button;
}

// Gives nullptr for a page that kPageButtons does not list.
ui::CPngButton* CTavrin_DlgComposite::PageButton(EditorPage page) const
{
    for (const auto& [key, shown] : kPageButtons)
        if (shown == page)
            return buttons_.at(key);
    return nullptr;
}

void CTavrin_DlgComposite::SetPagePictures(EditorPage page)
{
    // Dereferenced without a check; this relies on LayOut having loaded and cached the pictures.
    const EditorPictures& all = *Pictures(SkinFolder());
    // The macro-only editor always uses the macro2 pictures, whatever page it shows.
    const PagePictures& p = host_.macroOnly ? all.macroOnly
        : page == EditorPage::Macro         ? all.macro
        : page == EditorPage::Media         ? all.media
        : page == EditorPage::FunctionKey   ? all.function
                                            : all.key;
    // Every button draws from the same whole-window pictures at its own offset; the down picture
    // is passed twice.
    for (const auto& [key, button] : buttons_)
        button->SetSkin(
            button->PictureOffset().x(), button->PictureOffset().y(), p.normal, p.over, p.down, p.disable, p.down);
}

void CTavrin_DlgComposite::ChoosePage(EditorPage page)
{
    // Clicking the page already shown changes nothing, so a captured key's KIND_KEY survives a
    // click on the single-key button.
    if (page == shown_)
        return;
    ShowPage(page);
    // The page's number is stored as the kind, for example EditorPage::Media as the media kind.
    kind_ = static_cast<std::uint16_t>(page);
}

// Unlike ChoosePage, this leaves kind_ alone, which is why the opening calls it directly.
void CTavrin_DlgComposite::ShowPage(EditorPage page)
{
    // Leaving the macro page ends any recording, so key strokes on the other pages are not
    // recorded.
    if (page != EditorPage::Macro)
        macroPage_->StopRecording();
    shown_ = page;
    SetPagePictures(page);
    const bool single = page == EditorPage::SingleKey;
    // The single-key controls show and hide together; in the macro-only editor their hint stays
    // hidden even on this page.
    for (QWidget* widget : std::initializer_list<QWidget*>{singleHint_, keyboardChoice_, keyboardLabel_, keyField_,
             mouseChoice_, mouseLabel_, mouseList_, buttons_.at("CONTROL_OSK")})
        widget->setVisible(single && !(host_.macroOnly && widget == singleHint_));
    macroPage_->SetVisible(page == EditorPage::Macro);
    mediaHint_->setVisible(page == EditorPage::Media);
    mediaList_->setVisible(page == EditorPage::Media);
    functionHint_->setVisible(page == EditorPage::FunctionKey);
    functionList_->setVisible(page == EditorPage::FunctionKey);
    update();
}

void CTavrin_DlgComposite::OnClear()
{
    // If another page was shown, ChoosePage first sets kind_ to the single-key page; the last line
    // then overwrites it with the default kind.
    ChoosePage(EditorPage::SingleKey);
    keyField_->clear();
    capturedKey_ = model::kNoKey;
    keyboardChoice_->setChecked(true);
    kind_ = model::KIND_DEFAULT;
}

void CTavrin_DlgComposite::Capture(model::KeyCode code)
{
    capturedKey_ = code;
    keyField_->setText(QString::fromStdString(model::DisplayedName(code, *host_.texts)));
    kind_ = model::KIND_KEY;
}

// Recording stops before the list is read, so the committed macros include every recorded step.
void CTavrin_DlgComposite::ApplyComposite()
{
    model::MacroPanel& panel = macroPage_->Panel();
    panel.StopRecording();
    const model::MacroList macros = panel.Macros();
    // The macro list is committed before the assignment is stored.
    profiles::CommitMacroList(*host_.working, macros);
    model::EditorChoices choices;
    choices.openedKind = openedKind_;
    choices.kind = kind_;
    choices.mouseChosen = mouseChoice_->isChecked();
    choices.capturedKey = capturedKey_;
    choices.mouseEntry = mouseList_->currentIndex();
    choices.haveMacros = !macros.empty();
    choices.macroId = panel.SelectedId();
    choices.cycles = panel.Cycles();
    choices.mediaEntry = mediaList_->currentIndex();
    choices.functionEntry = functionList_->currentIndex();
    // A record the editor has no page for, and that nothing changed, keeps its value and text.
    if (const std::optional<model::Assignment> assignment = model::AssignmentOf(host_.record, choices))
        profiles::StoreAssignment(*host_.working, host_.profile, host_.record, assignment->kind, assignment->aux,
            assignment->value, std::nullopt);
    {
        std::lock_guard lock(host_.working->lock);
        // What was committed is the working copy's now: nothing in it is new any more.
        macroPage_->Reset(host_.working->macros);
    }
    // The callback is optional; with none, nothing is told of the apply.
    if (host_.applied)
        host_.applied();
}

// Only OK applies: Close and Cancel reject without writing the working copy.
void CTavrin_DlgComposite::OnOk()
{
    ApplyComposite();
    accept();
}

void CTavrin_DlgComposite::SetTexts()
{
    const auto text = [this](const char* key) { return QString::fromStdString(Text(key)); };
    const auto set = [this](const char* key, const QString& value) { buttons_.at(key)->setText(value); };
    title_->setText(QString::fromStdString(host_.title));
    set("CONTROL_SING", host_.macroOnly ? QString() : text("IDS_COMPOSITE_SELECT_KEY"));
    set("CONTROL_MACRO", text("IDS_COMPOSITE_SELECT_MACRO"));
    set("CONTROL_MEDIA", host_.macroOnly ? QString() : text("IDS_COMPOSITE_SELECT_MEDIA"));
    set("CONTROL_FUNCTION", host_.macroOnly ? QString() : text("IDS_COMPOSITE_SELECT_FUNCTION"));
    set("CONTROL_CLEAR", text("IDS_KEYBOARD_MARCO_RESET"));
    set("CONTROL_OK", text("IDS_COMPOSITE_OK"));
    set("CONTROL_CANCEL", text("IDS_COMPOSITE_CANCEL"));
    keyHint_->setText(text(host_.macroOnly ? "IDS_KEYBOARD_EDIT_TISHI" : "IDS_KEYBOARD_KEY_SETTING"));
    singleHint_->setText(text("IDS_KEYBOARD_KEY_SINGLE"));
    mediaHint_->setText(text("IDS_MEDIA_EDIT"));
    functionHint_->setText(text("IDS_FUNCTION_KEY_EDIT"));
    keyboardLabel_->setText(text("IDS_MACRO_KB_KEY"));
    mouseLabel_->setText(text("IDS_MACRO_MOU_KEY"));
    gKeyNote_->setText(text(profiles::kGKeyNoteText));
    // Keeps the chosen entry across a refill: a list on entry 3 stays on 3 in another language,
    // and a list with no entry chosen (-1) comes back on 0.
    const auto fill = [](QComboBox* list, const std::vector<std::string>& names) {
        const int chosen = std::max(list->currentIndex(), 0);
        list->clear();
        for (const std::string& name : names)
            list->addItem(QString::fromStdString(name));
        list->setCurrentIndex(chosen);
    };
    fill(mouseList_, model::MouseFunctionNames(*host_.texts));
    fill(mediaList_, model::MediaFunctionNames(*host_.texts));
    fill(functionList_, model::FunctionKeyNames(*host_.texts));
    macroPage_->SetTexts();
}

// Sees the key events of the whole application, but acts only on those aimed at the editor or its
// controls while it is visible.
bool CTavrin_DlgComposite::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !Holds(widget) || !isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (TakeKeyStroke(*key))
        return true;
    // Inside the main window, Tab would go on to the window's own controls.
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    // Tab is kept within the editor only inside the parent, and only without modifiers or with
    // Shift alone; Ctrl+Tab, for example, passes through.
    if (!host_.insideParent || !tab || (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
        return false;
    // Focus moves on the press; the release is swallowed too.
    if (type == QEvent::KeyPress) {
        const bool forward = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
        if (QWidget* next = ui::NextFocusWithin(*this, QApplication::focusWidget(), forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
}

bool CTavrin_DlgComposite::TakeKeyStroke(const QKeyEvent& key)
{
    const bool recording = macroPage_->Panel().Recording();
    // Recording stops when the macro page is left, so outside the single-key page this only takes
    // strokes on the macro page while it records.
    if (shown_ != EditorPage::SingleKey && !recording)
        return false;
    const std::optional<platform::WindowsKeyEvent> windows = WindowsKeyEventOf(key);
    // The release half of an auto-repeat: no key stroke of its own, but not the control's either.
    if (!windows)
        return key.isAutoRepeat();
    const model::KeyCode code = model::KeyCodeOfKeyEvent(windows->virtualKey, windows->packed);
    // Recording comes before capturing.
    if (recording)
        return macroPage_->FeedKey(code, windows->release, key.isAutoRepeat());
    switch (model::CaptureOf(code, windows->release, key.isAutoRepeat(), keyboardChoice_->isChecked())) {
    case model::Capture::PassThrough:
        return false;
    case model::Capture::Ignore:
        return true;
    case model::Capture::Take:
        Capture(code);
        return true;
    }
    // Reached only for a value outside the three cases.
    return false;
}

void CTavrin_DlgComposite::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Returning before the base class keeps QDialog from accepting on Enter or rejecting on
        // Escape.
        return;  // neither applies nor closes the editor
    default:
        break;
    }
    // On the macro page, Ctrl+Z undoes and Ctrl+Shift+Z redoes.
    if (shown_ == EditorPage::Macro && event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Z) {
        if (event->modifiers().testFlag(Qt::ShiftModifier))
            macroPage_->OnRedo();
        else
            macroPage_->OnUndo();
        return;
    }
    ui::SkinnedDialog::keyPressEvent(event);
    // Inside the main window, a key the editor leaves would go on to the window below it.
    if (host_.insideParent)
        event->accept();
}

void CTavrin_DlgComposite::keyReleaseEvent(QKeyEvent* event)
{
    ui::SkinnedDialog::keyReleaseEvent(event);
    if (host_.insideParent)
        event->accept();
}

bool CTavrin_DlgComposite::HelpAvailable() const
{
    // F1 may be a key stroke being recorded.
    return !macroPage_ || !macroPage_->Panel().Recording();
}

void CTavrin_DlgComposite::done(int result)
{
    // Whatever the result, the filter is removed and recording stops before the dialog closes.
    qApp->removeEventFilter(this);
    macroPage_->StopRecording();
    ui::SkinnedDialog::done(result);
}

}  // namespace tavrin::app
