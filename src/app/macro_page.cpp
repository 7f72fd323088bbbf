/*
 * Shows a model::MacroPanel in the macro page's controls and forwards what the user does to it.
 * The constructor builds the panel from the working list, sets up the rows tree and fields,
 * connects each control, then redraws. Every action calls the panel and then Refresh, which
 * refills the names and rows and sets the cycles field, the record option, the record button and
 * what is enabled. filling_ makes the name-list and row-selection handlers ignore the signals the
 * refills fire. cellEditor_ holds at most one in-place cell editor; it is closed before any change
 * that redraws the rows, and a committed edit defers its deletion and the redraw to the event
 * loop.
 */
#include "app/macro_page.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <cstdio>

#include "model/assignable_functions.h"
#include "model/key_table.h"

namespace tavrin::app {
namespace {

// Column 1 shows one of these two marks, and the in-place list offers them in this order, so index
// 1 means release.
const QString kPress = QStringLiteral("\u2193");
const QString kRelease = QStringLiteral("  \u2191");
constexpr int kKeyColumnWidth = 70;
constexpr int kActionColumnWidth = 60;
constexpr int kDelayColumnWidth = 76;

// Uses the string's own length, so the text needs no terminator.
QString FromUtf16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// QString already holds UTF-16 code units of the same size as char16_t, so they are copied as they
// are; size() counts units, so a surrogate pair is copied whole.
std::u16string ToUtf16(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

MacroPage::MacroPage(
    MacroPageControls controls, MacroPageHost host, const model::MacroList& working, std::uint16_t selectId)
    : controls_(controls)
    , host_(std::move(host))
    , panel_(std::make_unique<model::MacroPanel>(
          working, selectId, ToUtf16(QString::fromStdString(Text("IDS_MACRO_NEW_PREFIX")))))
{
    // Earlier versions stored the option under this text of the language then chosen.
    panel_->SetRecordDelays(profiles::ReadRecordDelays(*host_.settings, Text("IDS_MACRO_ACTION_RECORD_DELAY")));

    // Three columns: key, press or release, delay; rows have no tree decoration and are selected
    // whole.
    controls_.rows->setColumnCount(3);
    controls_.rows->setRootIsDecorated(false);
    controls_.rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    controls_.rows->setAllColumnsShowFocus(true);
    controls_.rows->setColumnWidth(0, kKeyColumnWidth);
    controls_.rows->setColumnWidth(1, kActionColumnWidth);
    controls_.rows->setColumnWidth(2, kDelayColumnWidth);
    controls_.names->setEditable(true);
    controls_.names->setInsertPolicy(QComboBox::NoInsert);
    // The name field takes one unit fewer than model::kMacroNameUnits.
    controls_.names->lineEdit()->setMaxLength(static_cast<int>(model::kMacroNameUnits - 1));
    controls_.cycles->setMaxLength(3);
    // Connect runs before Refresh; the handlers that would react to Refresh's own changes check
    // filling_ or are held back by signal blockers.
    Connect();
    Refresh();
}

MacroPage::~MacroPage() = default;

std::string MacroPage::Formatted(const char* key, unsigned number) const
{
    const std::string format = Text(key);
    // When FormatNumber finds no place for the number, the text is shown unformatted.
    return model::FormatNumber(format, number).value_or(format);
}

void MacroPage::Reset(const model::MacroList& working)
{
    // Closing the editor first clears cellEditor_, so a late commit from it cannot write into the
    // new panel.
    CloseCellEditor();
    const std::uint16_t selected = panel_->SelectedId();
    const bool delays = panel_->RecordDelays();
    panel_ = std::make_unique<model::MacroPanel>(
        working, selected, ToUtf16(QString::fromStdString(Text("IDS_MACRO_NEW_PREFIX"))));
    // The selected macro and the record-delays option carry over to the new panel; the undo
    // history does not.
    panel_->SetRecordDelays(delays);
    Refresh();
}

void MacroPage::Connect()
{
    const MacroPageControls& c = controls_;
    connect(c.add, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(c.remove, &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(c.record, &QAbstractButton::clicked, this, [this] { OnRecord(); });
    const std::pair<ui::CPngButton*, model::RowMove> moves[] = {{c.toTop, model::RowMove::Top},
        {c.up, model::RowMove::Up}, {c.down, model::RowMove::Down}, {c.toBottom, model::RowMove::Bottom}};
    for (const auto& [button, move] : moves)
        connect(button, &QAbstractButton::clicked, this, [this, move = move] {
            CloseCellEditor();
            panel_->MoveSelectedRow(move);
            Refresh();
        });
    connect(c.deleteRow, &QAbstractButton::clicked, this, [this] {
        CloseCellEditor();
        panel_->DeleteSelectedRow();
        Refresh();
    });
    connect(c.clearRows, &QAbstractButton::clicked, this, [this] { OnClearRows(); });
    connect(c.undo, &QAbstractButton::clicked, this, [this] { OnUndo(); });
    connect(c.redo, &QAbstractButton::clicked, this, [this] { OnRedo(); });
    connect(c.names, &QComboBox::activated, this, [this](int index) {
        // Index -1 or a refill in progress selects nothing.
        if (filling_ || index < 0)
            return;
        panel_->SelectMacro(static_cast<std::size_t>(index));
        Refresh();
    });
    connect(c.names->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Renames on every keystroke; when the selected index is not in the list, the whole list
        // is refilled instead of one entry.
        panel_->Rename(ToUtf16(text));
        // The list shows the new name without moving the caret of the field being typed in.
        const QSignalBlocker block(controls_.names);
        if (const auto selected = panel_->Selected();
            selected && static_cast<int>(*selected) < controls_.names->count())
            controls_.names->setItemText(static_cast<int>(*selected), text);
        else
            FillNames();
        UpdateEnables();
    });
    connect(c.mouseClicks, &QComboBox::activated, this, [this](int entry) {
        // The click enters the macro stamped with the current clock time.
        panel_->InsertMouseClick(entry, host_.clockMs());
        Refresh();
    });
    // clicked, unlike toggled, is not sent by Refresh's setChecked, so only the user's choice is
    // written to the settings.
    connect(c.recordDelays, &QCheckBox::clicked, this, [this](bool on) {
        panel_->SetRecordDelays(on);
        profiles::WriteRecordDelays(*host_.settings, on);
    });
    connect(c.cycles, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The panel returns the count it kept; when the typed text differs from it the field is
        // rewritten, e.g. if "07" keeps 7, the field shows "7".
        const std::uint8_t shown = panel_->SetCyclesText(text.toStdString());
        if (text != QString::number(shown)) {
            const QSignalBlocker block(controls_.cycles);
            controls_.cycles->setText(QString::number(shown));
        }
        UpdateEnables();
    });
    connect(c.rows, &QTreeWidget::itemSelectionChanged, this, [this] {
        // clear() and setCurrentItem in FillRows send this signal; filling_ keeps them from
        // reselecting.
        if (filling_)
            return;
        const QList<QTreeWidgetItem*> chosen = controls_.rows->selectedItems();
        // An empty selection means no row is selected.
        if (chosen.isEmpty())
            panel_->SelectRow(std::nullopt);
        else
            panel_->SelectRow(static_cast<std::size_t>(controls_.rows->indexOfTopLevelItem(chosen.front())));
        UpdateEnables();
    });
    connect(c.rows, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) { EditCell(column); });
}

void MacroPage::SetTexts()
{
    const auto set
        = [](ui::CPngButton* button, const std::string& text) { button->setText(QString::fromStdString(text)); };
    set(controls_.toTop, Text("IDS_COMPOSITE_MACRO_ACTION_UPTOP"));
    set(controls_.up, Text("IDS_COMPOSITE_MACRO_ACTION_UP"));
    set(controls_.down, Text("IDS_COMPOSITE_MACRO_ACTION_DOWN"));
    set(controls_.toBottom, Text("IDS_COMPOSITE_MACRO_ACTION_DOWNBOTTOM"));
    set(controls_.deleteRow, Text("IDS_COMPOSITE_MACRO_ACTION_DELETE"));
    set(controls_.clearRows, Text("IDS_COMPOSITE_MACRO_ACTION_CLEAR"));
    controls_.undo->SetTooltip(QString::fromStdString(Text("IDS_MACRO_ACTION_UNDO")), true);
    controls_.redo->SetTooltip(QString::fromStdString(Text("IDS_MACRO_ACTION_REDO")), true);
    controls_.nameLabel->setText(QString::fromStdString(Text("IDS_MACRO_NAME")));
    controls_.cyclesLabel->setText(QString::fromStdString(Text("IDS_MACRO_CYCLES")));
    controls_.recordDelaysLabel->setText(QString::fromStdString(Text("IDS_MACRO_RECORD_DELAY")));
    controls_.rows->setHeaderLabels({QString::fromStdString(Text("IDS_MACRO_MACRO_ACTION_COLUME_KEYS")),
        QString::fromStdString(Text("IDS_MACRO_MACRO_ACTION_COLUME_ACTION")),
        QString::fromStdString(Text("IDS_MACRO_MACRO_ACTION_COLUME_DELAY"))});
    {
        const QSignalBlocker block(controls_.mouseClicks);
        // The mouse-click list is rebuilt with signals blocked; it takes no more than
        // kMouseButtonCount entries, fewer when the texts name fewer.
        controls_.mouseClicks->clear();
        const std::vector<std::string> names = model::MouseFunctionNames(*host_.texts);
        for (std::size_t entry = 0; entry < model::kMouseButtonCount && entry < names.size(); ++entry)
            controls_.mouseClicks->addItem(QString::fromStdString(names[entry]));
        controls_.mouseClicks->setPlaceholderText(QString::fromStdString(Text("IDS_MACRO_MOU_KEY")));
        // No entry stays chosen, so the placeholder shows.
        controls_.mouseClicks->setCurrentIndex(-1);
    }
    Refresh();
}

void MacroPage::SetVisible(bool visible)
{
    const MacroPageControls& c = controls_;
    for (QWidget* widget : std::initializer_list<QWidget*>{c.nameLabel, c.names, c.rows, c.add, c.remove, c.record,
             c.toTop, c.up, c.down, c.toBottom, c.deleteRow, c.clearRows, c.undo, c.redo, c.mouseClicks, c.recordDelays,
             c.recordDelaysLabel, c.cyclesLabel, c.cycles})
        widget->setVisible(visible);
}

void MacroPage::Refresh()
{
    FillNames();
    FillRows();
    {
        const QSignalBlocker block(controls_.cycles);
        // The cycles field is empty while no macro is selected.
        controls_.cycles->setText(panel_->Selected() ? QString::number(panel_->Cycles()) : QString());
    }
    {
        const QSignalBlocker block(controls_.recordDelays);
        controls_.recordDelays->setChecked(panel_->RecordDelays());
    }
    // The record button reads as stop while recording and is checked then.
    controls_.record->setText(QString::fromStdString(
        Text(panel_->Recording() ? "IDS_MACRO_ACTION_STOP_RECORD" : "IDS_COMPOSITE_MACRO_ACTION_RECORD")));
    controls_.record->SetChecked(panel_->Recording());
    UpdateEnables();
}

void MacroPage::FillNames()
{
    filling_ = true;
    const QSignalBlocker block(controls_.names);
    controls_.names->clear();
    for (std::size_t index = 0; index < panel_->MacroCount(); ++index)
        controls_.names->addItem(FromUtf16(panel_->NameAt(index)));
    const auto selected = panel_->Selected();
    controls_.names->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    // The name field's text is cleared outright when no macro is selected.
    if (!selected)
        controls_.names->setEditText(QString());
    filling_ = false;
}

void MacroPage::FillRows()
{
    // An editor placed in a row must go before the rows are cleared.
    CloseCellEditor();
    filling_ = true;
    controls_.rows->clear();
    const QColor grey = controls_.rows->palette().color(QPalette::Disabled, QPalette::Text);
    for (const model::MacroAction& action : panel_->Rows()) {
        auto* item = new QTreeWidgetItem(controls_.rows);
        item->setText(0, QString::fromStdString(model::DisplayedName(action.key, *host_.texts)));
        item->setText(1, action.release ? kRelease : kPress);
        item->setText(2, QString::number(action.delay));
        // Key and action are greyed; the delay column keeps the normal colour.
        item->setForeground(0, grey);
        item->setForeground(1, grey);
    }
    // The selected row is shown only when it lies within the rows drawn.
    if (const auto row = panel_->SelectedRow(); row && static_cast<int>(*row) < controls_.rows->topLevelItemCount()) {
        QTreeWidgetItem* item = controls_.rows->topLevelItem(static_cast<int>(*row));
        controls_.rows->setCurrentItem(item);
        controls_.rows->scrollToItem(item);
    }
    filling_ = false;
}

void MacroPage::UpdateEnables()
{
    const MacroPageControls& c = controls_;
    const bool selected = panel_->Selected().has_value();
    const bool recording = panel_->Recording();
    // These need a selected macro; record stays enabled while recording so it can stop it.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             c.record, c.toTop, c.up, c.down, c.toBottom, c.deleteRow, c.clearRows, c.cycles})
        widget->setEnabled(selected);
    // While recording, the list, add, remove, undo and redo are off, as are mouse clicks.
    c.mouseClicks->setEnabled(selected && !recording);
    c.add->setEnabled(!recording);
    c.remove->setEnabled(!recording && selected);
    c.names->setEnabled(!recording);
    c.undo->setEnabled(!recording && panel_->CanUndo());
    c.redo->setEnabled(!recording && panel_->CanRedo());
}

void MacroPage::OnAdd()
{
    // AddMacro fails only at the limit, so the message names kMaxMacros.
    if (!panel_->AddMacro()) {
        host_.messages->ShowMessage(Formatted("IDS_MACRO_ERR_MAX", model::kMaxMacros));
        return;
    }
    Refresh();
}

void MacroPage::OnDelete()
{
    // The panel asks with the macro's id; without keysPlayMacro, or when no key plays it, it is
    // deleted without asking.
    const bool deleted = panel_->DeleteSelectedMacro([this](std::uint16_t id) {
        if (!host_.keysPlayMacro || !host_.keysPlayMacro(id))
            return true;
        return host_.messages->Ask(Text("IDS_KEY_MACRO_DELETE_CONFIRM_OF_KEYS")) == model::Answer::Yes;
    });
    if (deleted)
        Refresh();
}

void MacroPage::OnRecord()
{
    if (panel_->Recording()) {
        StopRecording();
        return;
    }
    CloseCellEditor();
    panel_->StartRecording(host_.clockMs());
    // The keys go to the recording, not to a control that had the focus.
    controls_.rows->setFocus();
    Refresh();
}

void MacroPage::StopRecording()
{
    // Returns at once when nothing records, so EditCell can call it in every case.
    if (!panel_->Recording())
        return;
    panel_->StopRecording();
    Refresh();
}

void MacroPage::OnClearRows()
{
    CloseCellEditor();
    // An empty row list needs no confirmation.
    if (panel_->Rows().empty())
        return;
    if (host_.messages->Ask(Text("IDS_MACRO_ACTION_CLEAR_CONFIRM")) != model::Answer::Yes)
        return;
    panel_->ClearRows();
    Refresh();
}

void MacroPage::OnUndo()
{
    CloseCellEditor();
    if (panel_->Undo())
        Refresh();
}

void MacroPage::OnRedo()
{
    CloseCellEditor();
    if (panel_->Redo())
        Refresh();
}

bool MacroPage::FeedKey(model::KeyCode code, bool release, bool autoRepeat)
{
    const model::KeyFeed fed = panel_->FeedKey(code, release, autoRepeat, host_.clockMs());
    // Passed-through keys go on to the window; any other outcome is swallowed, and only a recorded
    // key redraws.
    if (fed == model::KeyFeed::PassThrough)
        return false;
    if (fed == model::KeyFeed::Recorded)
        Refresh();
    return true;
}

void MacroPage::EditCell(int column)
{
    const auto row = panel_->SelectedRow();
    // Needs a selected row within the panel's rows and a column from 0 to 2.
    if (!row || *row >= panel_->Rows().size() || column < 0 || column > 2)
        return;
    // Editing a delay stops a recording first; so does any cell, since the keys must reach it.
    StopRecording();
    CloseCellEditor();
    QTreeWidgetItem* item = controls_.rows->topLevelItem(static_cast<int>(*row));
    if (!item)
        return;
    // The edit targets the row index taken now; later selection changes do not move it.
    const std::size_t at = *row;
    const model::MacroAction action = panel_->Rows()[at];
    if (column == 2) {
        auto* field = new QLineEdit(QString::number(action.delay));
        // At most nine characters; the panel parses the text and reports a value over
        // kMaxMacroDelay.
        field->setMaxLength(9);
        connect(field, &QLineEdit::editingFinished, this, [this, field, at] {
            // editingFinished can come both on Return and on leaving the field; only the first,
            // while this field is still the editor, commits.
            if (cellEditor_ != field)
                return;
            const model::DelayEdit edit = panel_->SetRowDelay(at, field->text().toStdString());
            cellEditor_ = nullptr;
            if (edit.tooLarge)
                host_.messages->ShowMessage(Formatted("IDS_MACRO_ACTION_ERR_DELAY_MAX", model::kMaxMacroDelay));
            RefreshLater(field);
        });
        cellEditor_ = field;
    } else {
        auto* list = new QComboBox;
        if (column == 0) {
            // Keys are listed in list-position order with their codes as item data; the current
            // key is chosen, and if it is absent the first entry stays current.
            for (std::uint16_t position = 0; position < model::kAssignableKeyCount; ++position) {
                const model::KeyCode code = model::CodeFromListPosition(position);
                list->addItem(QString::fromStdString(model::NameAtListPosition(position, *host_.texts)), code);
                if (code == action.key)
                    list->setCurrentIndex(position);
            }
        } else {
            list->addItems({kPress, kRelease});
            list->setCurrentIndex(action.release ? 1 : 0);
        }
        connect(list, &QComboBox::activated, this, [this, list, at, column](int index) {
            // activated comes only from the user, so programmatic index changes commit nothing.
            if (cellEditor_ != list || index < 0)
                return;
            cellEditor_ = nullptr;
            if (column == 0)
                panel_->SetRowKey(at, static_cast<model::KeyCode>(list->itemData(index).toUInt()));
            else
                panel_->SetRowRelease(at, index == 1);
            RefreshLater(list);
        });
        cellEditor_ = list;
    }
    // The editor is laid over the cell and takes the focus so typing goes to it.
    controls_.rows->setItemWidget(item, column, cellEditor_);
    cellEditor_->setFocus();
}

void MacroPage::RefreshLater(QWidget* editor)
{
    // The editor is still inside its own signal: it goes, and the rows are redrawn, once that
    // has returned.
    editor->hide();
    // Refreshing now would rebuild the rows while the editor's own signal is still running; the
    // queued call redraws afterwards, when cellEditor_ is already null.
    editor->deleteLater();
    QMetaObject::invokeMethod(
        this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void MacroPage::CloseCellEditor()
{
    if (!cellEditor_)
        return;
    QWidget* editor = cellEditor_;
    // The pointer is cleared before deletion so the editor's pending handlers find it no longer
    // current and return.
    cellEditor_ = nullptr;
    editor->hide();
    editor->deleteLater();
}

}  // namespace tavrin::app
