/*
 * Builds the rules dialog. It reads the rules file once, parses it into a document, and lets the
 * user edit rules through a list and three fields before writing the whole document back
 * atomically. Every edit goes to document_, and then Edited refills the list, the fallback box and
 * the status from it; filling_ keeps the widgets' own change signals from feeding back during
 * those refills. fileText_ holds the file as last read or written, so Apply can notice outside
 * changes. The host supplies the running applications, the window in front and a callback after
 * saving.
 */
#include "app/rules_dialog.h"

#include <QCursor>
#include <QHeaderView>

#include "platform/atomic_file.h"
#include "ui/fitting_label.h"

namespace tavrin::app {
namespace {

// The buttons' pictures: normal, hover and pressed. Loaded once per run.
ui::SkinPictureSet& Pictures()
{
    static ui::SkinPictureSet pictures({"Rules_normal.jpg", "Rules_over.jpg", "Rules_down.jpg"});
    return pictures;
}

// Problems of the file shown under the list at most; the rest are on standard error already.
constexpr std::size_t kProblemsShown = 3;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Base classes are initialised first, so the base reads help from the parameter before it is moved
// into host_.
CTavrin_DlgRules::CTavrin_DlgRules(
    QWidget* parent, const std::string& layoutFile, const std::string& skinFolder, RulesDialogHost host)
    : ui::SkinnedDialog(parent, layoutFile, skinFolder, openCount_, host.help)
    , host_(std::move(host))
{
    setObjectName("RulesDialog");
    setWindowTitle(Q(Text("IDS_RULES_TITLE")));
    pickMenu_.setObjectName("PickMenu");
    // A child takes the dialog's dark look.
    pickMenu_.setParent(this, pickMenu_.windowFlags());
}

std::string CTavrin_DlgRules::Numbered(const char* key, int number) const
{
    const std::string format = Text(key);
    // When FormatNumber gives nothing, the unformatted text is shown rather than nothing at all.
    return model::FormatNumber(format, static_cast<unsigned>(number)).value_or(format);
}

bool CTavrin_DlgRules::LayOut()
{
    // A missing file is no error: fileText_ stays empty and the document is built from that. A
    // file that exists but for which ReadRegularFile returns nothing ends the layout.
    if (!platform::FileMissing(host_.rulesPath)) {
        fileText_ = platform::ReadRegularFile(host_.rulesPath, profiles::kFocusRulesFileLimit);
        if (!fileText_) {
            host_.messages->ShowMessage(Text("IDS_RULES_UNREADABLE") + " " + host_.rulesPath);
            return false;
        }
    }
    document_ = profiles::FocusRulesDocument(fileText_);
    // A missing picture set stops the layout here, before AddButton dereferences the loaded
    // pictures.
    if (!ApplyDialogSkin(Pictures().Load(SkinFolder()) != nullptr, "the profile rules dialog's pictures"))
        return false;
    ReleaseDoubleSizeOnClose(Pictures());

    AddButton("FUNC_ADD", "IDS_PROFILE_ADD", [this] { OnAdd(); });
    // Replace, Remove, Up and Down act on the selected rule. They are kept together so
    // UpdateApply's counterpart, UpdateButtons, enables them only while a row is current.
    rowButtons_.push_back(AddButton("FUNC_REPLACE", "IDS_RULES_REPLACE", [this] { OnReplace(); }));
    rowButtons_.push_back(AddButton("FUNC_REMOVE", "IDS_RULES_REMOVE", [this] { OnRemove(); }));
    rowButtons_.push_back(AddButton("FUNC_UP", "IDS_RULES_UP", [this] { OnMove(-1); }));
    rowButtons_.push_back(AddButton("FUNC_DOWN", "IDS_RULES_DOWN", [this] { OnMove(1); }));
    pick_ = AddButton("FUNC_PICK", "IDS_RULES_PICK", [this] { OnPick(); });
    pick_->SetTooltip(Q(Text("IDS_RULES_PICK_TIP")), true);
    AddButton("FUNC_TEST", "IDS_RULES_TEST", [this] { OnTest(); })->SetTooltip(Q(Text("IDS_RULES_TEST_TIP")), true);
    apply_ = AddButton("CONTROL2_APPLY", "IDS_MAIN_Apply", [this] { OnApply(); });
    AddButton("CONTROL_OK", "IDS_MAIN_OK", [this] { OnOk(); });
    AddButton("CONTROL_CANCEL", "IDS_MAIN_Cancel", [this] { reject(); });

    auto* title = AddSkinControl("CONTROL_TITLE", new ui::FittingLabel(this));
    title->setText(Q(Text("IDS_RULES_TITLE")));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);

    table_ = AddSkinControl("RULE_LIST", new QTreeWidget(this));
    table_->setColumnCount(3);
    table_->setHeaderLabels(
        {Q(Text("IDS_RULES_COLUMN_MATCH")), Q(Text("IDS_RULES_COLUMN_PATTERN")), Q(Text("IDS_RULES_COLUMN_PROFILE"))});
    table_->setColumnWidth(0, 130);
    table_->setColumnWidth(1, 340);
    table_->setRootIsDecorated(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAllColumnsShowFocus(true);
    // Choosing a row copies its rule into the fields, ready to edit and replace. The handler is
    // ignored while FillTable rebuilds, because clearing and adding items moves the current item.
    connect(table_, &QTreeWidget::currentItemChanged, this, [this] {
        if (filling_)
            return;
        if (const std::optional<std::size_t> row = CurrentRow())
            ShowRuleInFields(document_.Rules().rules[*row]);
        UpdateButtons();
    });

    field_ = AddSkinControl("RULE_FIELD", new QComboBox(this));
    field_->addItem(Q(Text("IDS_RULES_FIELD_APP")));
    field_->addItem(Q(Text("IDS_RULES_FIELD_TITLE")));
    pattern_ = AddSkinControl("RULE_PATTERN", new QLineEdit(this));
    pattern_->setPlaceholderText(Q(Text("IDS_RULES_PATTERN_HINT")));
    // The field takes no more characters than one line of the rules file may hold.
    pattern_->setMaxLength(static_cast<int>(profiles::kFocusRuleLineLimit));
    profile_ = AddSkinControl("RULE_PROFILE", new QComboBox(this));
    otherwise_ = AddSkinControl("RULE_OTHERWISE", new QComboBox(this));
    // Both boxes list profiles 1 to 3 at indexes 0 to 2. The fallback box gets a fourth entry,
    // index 3, that leaves the profile alone.
    for (int profile = 1; profile <= 3; ++profile) {
        profile_->addItem(Q(Numbered("IDS_RULES_PROFILE", profile)));
        otherwise_->addItem(Q(Numbered("IDS_RULES_PROFILE", profile)));
    }
    otherwise_->addItem(Q(Text("IDS_RULES_LEAVE")));
    connect(otherwise_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_)
            return;
        // Index 3 (the leave entry), or -1 when nothing is chosen, means no fallback. For example,
        // choosing the second profile stores 1. The current row is passed on so the refill keeps
        // the selection.
        document_.SetOtherwise(index >= 0 && index < 3 ? std::optional<int>(index) : std::nullopt);
        Edited(true, CurrentRow(), nullptr);
    });
    auto* otherwiseLabel = AddSkinControl("OTHERWISE_LABEL", new ui::FittingLabel(this));
    otherwiseLabel->setText(Q(Text("IDS_RULES_OTHERWISE")));
    otherwiseLabel->setBuddy(otherwise_);
    status_ = AddSkinControl("RULES_STATUS", new ui::FittingLabel(this));
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Tab goes through the dialog as it reads: the list, the rule's fields and what acts on them,
    // what applies otherwise, then the dialog's own buttons. Enter in the field adds the rule.
    const char* const tabOrder[] = {"RULE_LIST", "RULE_FIELD", "RULE_PATTERN", "RULE_PROFILE", "FUNC_ADD",
        "FUNC_REPLACE", "FUNC_REMOVE", "FUNC_UP", "FUNC_DOWN", "FUNC_PICK", "RULE_OTHERWISE", "FUNC_TEST",
        "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL"};
    // Each pair places a widget after the one before it, so the names chain into one tab sequence
    // in the order listed.
    for (std::size_t k = 1; k < std::size(tabOrder); ++k)
        setTabOrder(findChild<QWidget*>(tabOrder[k - 1]), findChild<QWidget*>(tabOrder[k]));
    connect(pattern_, &QLineEdit::returnPressed, this, [this] { OnAdd(); });

    // Selects the first rule, if there is one, so the fields start filled.
    FillTable(document_.Rules().rules.empty() ? std::nullopt : std::optional<std::size_t>(0));
    FillOtherwise();
    ShowFileStatus();
    return true;
}

ui::CPngButton* CTavrin_DlgRules::AddButton(const char* key, const char* text, std::function<void()> command)
{
    return AddSkinButton(key, *Pictures().Load(SkinFolder()), host_.texts->Text(text), std::move(command));
}

// Field index 1 is the window title and any other index is the app id. The profile box's index is
// the rule's zero-based profile. Returns nothing when FocusRuleWritable refuses the rule, which
// callers report as an invalid pattern.
std::optional<profiles::FocusRule> CTavrin_DlgRules::RuleInFields() const
{
    profiles::FocusRule rule;
    rule.field = field_->currentIndex() == 1 ? profiles::FocusRule::Field::Title : profiles::FocusRule::Field::AppId;
    rule.pattern = pattern_->text().toStdString();
    rule.profile = profile_->currentIndex();
    if (!profiles::FocusRuleWritable(rule))
        return std::nullopt;
    return rule;
}

// The reverse of RuleInFields: a title rule selects index 1, and an app-id rule selects index 0.
void CTavrin_DlgRules::ShowRuleInFields(const profiles::FocusRule& rule)
{
    field_->setCurrentIndex(rule.field == profiles::FocusRule::Field::Title ? 1 : 0);
    pattern_->setText(Q(rule.pattern));
    profile_->setCurrentIndex(rule.profile);
}

// Rebuilds every row from the document. The profile column shows rule.profile + 1, so a stored 0
// reads as profile 1. The requested row is selected only if it still exists.
void CTavrin_DlgRules::FillTable(std::optional<std::size_t> current)
{
    filling_ = true;
    table_->clear();
    for (const profiles::FocusRule& rule : document_.Rules().rules) {
        auto* item = new QTreeWidgetItem(table_);
        item->setText(0,
            Q(Text(rule.field == profiles::FocusRule::Field::Title ? "IDS_RULES_FIELD_TITLE" : "IDS_RULES_FIELD_APP")));
        item->setText(1, Q(rule.pattern));
        item->setToolTip(1, Q(rule.pattern));
        item->setText(2, Q(Numbered("IDS_RULES_PROFILE", rule.profile + 1)));
    }
    if (current && *current < document_.Rules().rules.size())
        table_->setCurrentItem(table_->topLevelItem(static_cast<int>(*current)));
    filling_ = false;
    // Runs after filling_ is cleared, so the fields and buttons follow whatever row is current
    // once the refill is done.
    if (const std::optional<std::size_t> row = CurrentRow())
        ShowRuleInFields(document_.Rules().rules[*row]);
    UpdateButtons();
}

void CTavrin_DlgRules::FillOtherwise()
{
    filling_ = true;
    const std::optional<int>& otherwise = document_.Rules().otherwise;
    // No fallback maps to index 3, the leave entry.
    otherwise_->setCurrentIndex(otherwise ? *otherwise : 3);
    filling_ = false;
}

std::optional<std::size_t> CTavrin_DlgRules::CurrentRow() const
{
    const int row = table_->currentItem() ? table_->indexOfTopLevelItem(table_->currentItem()) : -1;
    // Also checked against the document's size, so a tree item never indexes past the rules.
    if (row < 0 || static_cast<std::size_t>(row) >= document_.Rules().rules.size())
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

void CTavrin_DlgRules::UpdateButtons()
{
    const bool chosen = CurrentRow().has_value();
    for (ui::CPngButton* button : rowButtons_)
        button->setEnabled(chosen);
    // Apply is enabled only while the document holds unsaved changes.
    apply_->setEnabled(document_.Modified());
}

// Builds the status from the no-source note and at most kProblemsShown parse problems, one per
// line. For example, with five problems only the first three line numbers appear.
void CTavrin_DlgRules::ShowFileStatus()
{
    std::string status;
    const auto add = [&status](const std::string& line) {
        if (!status.empty())
            status += "\n";
        status += line;
    };
    if (!host_.following)
        add(Text("IDS_RULES_NO_SOURCE"));
    const std::vector<profiles::FocusRuleProblem>& problems = document_.Parsed().problems;
    for (std::size_t k = 0; k < problems.size() && k < kProblemsShown; ++k)
        add(Numbered("IDS_RULES_LINE_LEFT_OUT", static_cast<int>(problems[k].line)));
    status_->setText(Q(status));
}

// The common end of every edit. A refused edit shows its refusal text, if any, and leaves the
// widgets alone. A completed edit refills the list with the given row current, then the fallback
// box and the status.
void CTavrin_DlgRules::Edited(bool done, std::optional<std::size_t> current, const char* refusal)
{
    if (!done) {
        if (refusal)
            host_.messages->ShowMessage(Text(refusal));
        return;
    }
    FillTable(current);
    FillOtherwise();
    ShowFileStatus();
}

void CTavrin_DlgRules::OnAdd()
{
    const std::optional<profiles::FocusRule> rule = RuleInFields();
    if (!rule) {
        Edited(false, std::nullopt, "IDS_RULES_PATTERN_INVALID");
        return;
    }
    const bool added = document_.Add(*rule);
    // The new rule is appended, so the last index is selected. A refused Add is reported as the
    // list being full.
    Edited(added, document_.Rules().rules.size() - 1, "IDS_RULES_FULL");
}

void CTavrin_DlgRules::OnReplace()
{
    const std::optional<std::size_t> row = CurrentRow();
    const std::optional<profiles::FocusRule> rule = RuleInFields();
    // Without a current row, Replace does nothing, even when the fields are valid.
    if (!row)
        return;
    if (!rule) {
        Edited(false, row, "IDS_RULES_PATTERN_INVALID");
        return;
    }
    const bool replaced = document_.Replace(*row, *rule);
    Edited(replaced, row, "IDS_RULES_FULL");
}

void CTavrin_DlgRules::OnRemove()
{
    const std::optional<std::size_t> row = CurrentRow();
    if (!row)
        return;
    const bool removed = document_.Remove(*row);
    const std::size_t left = document_.Rules().rules.size();
    // The same index stays selected, clamped to the new last row. Removing row 4 of 5 leaves 4
    // rows and selects row 3; an emptied list selects nothing.
    Edited(removed, left == 0 ? std::nullopt : std::optional<std::size_t>(std::min(*row, left - 1)), nullptr);
}

void CTavrin_DlgRules::OnMove(int step)
{
    const std::optional<std::size_t> row = CurrentRow();
    if (!row)
        return;
    // Past either end nothing moves, and nothing needs saying.
    const bool moved = document_.Move(*row, step);
    // The selection follows the moved rule, so moving row 2 up selects row 1. The target index is
    // read only when Move succeeded.
    Edited(moved, step < 0 ? *row - 1 : *row + 1, nullptr);
}

void CTavrin_DlgRules::OnPick()
{
    // The menu is rebuilt on each click from the host's current list of running applications.
    pickMenu_.clear();
    const std::vector<profiles::FocusedApplication> running
        = host_.runningApplications ? host_.runningApplications() : std::vector<profiles::FocusedApplication>();
    // A single disabled entry explains an empty menu: either nothing is running, or there is no
    // source when host_.following is false.
    if (running.empty()) {
        pickMenu_.addAction(Q(Text(host_.following ? "IDS_RULES_NONE_RUNNING" : "IDS_RULES_NO_SOURCE")))
            ->setEnabled(false);
    }
    for (const profiles::FocusedApplication& application : running) {
        // An application is named by its app id, or else by its instance. The label adds the title
        // after a dash, or is the title alone when both are empty.
        const std::string id = application.appId.empty() ? application.instance : application.appId;
        QString label = Q(id.empty() ? application.title : id);
        if (!id.empty() && !application.title.empty())
            label += QStringLiteral("  \u2014  ") + Q(application.title);
        // The text of a menu entry marks a shortcut with '&'; a window title is shown as it is.
        label.replace('&', QStringLiteral("&&"));
        QAction* action = pickMenu_.addAction(label);
        connect(action, &QAction::triggered, this, [this, id, title = application.title] {
            // With an id, the entry fills an app-id rule; with no id, it fills a title rule from
            // the window title.
            field_->setCurrentIndex(id.empty() ? 1 : 0);
            pattern_->setText(Q(id.empty() ? title : id));
            pattern_->setFocus();
        });
    }
    // Under the pointer when the button was clicked: a window manager that places a frameless
    // dialog itself may not tell Qt where, which makes the button's own place on the screen unsure.
    pickMenu_.popup(pick_->underMouse() ? QCursor::pos() : pick_->mapToGlobal(QPoint(0, pick_->height())));
}

void CTavrin_DlgRules::OnTest()
{
    // Refreshes the file status first, so the no-source note is appended to a current status
    // rather than an old result.
    ShowFileStatus();
    const std::optional<profiles::FocusedApplication> front = host_.inFront ? host_.inFront() : std::nullopt;
    if (!front) {
        status_->setText(status_->text() + (status_->text().isEmpty() ? "" : "\n")
            + Q(Text(host_.following ? "IDS_RULES_NOTHING_IN_FRONT" : "IDS_RULES_NO_SOURCE")));
        return;
    }
    // Selecting the matching row also copies it into the fields through currentItemChanged. The
    // message numbers rules and profiles from one: rule index 0 giving profile index 2 reads as
    // rule 1 and profile 3.
    const profiles::FocusChoice choice = profiles::ChooseProfile(document_.Rules(), *front);
    std::string said = Text("IDS_RULES_IN_FRONT");
    said += front->appId.empty() ? front->instance : front->appId;
    if (!front->title.empty())
        said.append(" \u201C").append(front->title).append("\u201D");
    said += "\n";
    said += choice.rule ? Numbered("IDS_RULES_RULE_MATCHES", static_cast<int>(*choice.rule + 1))
                        : Text("IDS_RULES_NO_RULE_MATCHES");
    said += " ";
    said += choice.profile ? Numbered("IDS_RULES_GIVES_PROFILE", *choice.profile + 1) : Text("IDS_RULES_GIVES_LEAVE");
    if (choice.rule)
        table_->setCurrentItem(table_->topLevelItem(static_cast<int>(*choice.rule)));
    status_->setText(Q(said));
}

bool CTavrin_DlgRules::OnApply()
{
    // With nothing changed, nothing is written and OK simply closes.
    if (!document_.Modified())
        return true;
    // A person may have changed the file by hand while the dialog was open.
    std::optional<std::string> now;
    if (!platform::FileMissing(host_.rulesPath))
        now = platform::ReadRegularFile(host_.rulesPath, profiles::kFocusRulesFileLimit);
    // Comparing the optionals counts a file created, deleted or edited since it was last read as
    // changed. Only a Yes goes on to overwrite it.
    if (now != fileText_ && host_.messages->Ask(Text("IDS_RULES_CHANGED_OUTSIDE")) != model::Answer::Yes)
        return false;
    std::string error;
    // The whole document is written in one atomic step; on failure, the path and the error text
    // are shown and the edits are kept.
    if (!platform::WriteFileAtomically(host_.rulesPath, document_.Text(), error)) {
        host_.messages->ShowMessage(Text("IDS_RULES_NOT_SAVED") + " " + host_.rulesPath + ": " + error);
        return false;
    }
    // fileText_ becomes what was written, so the next Apply compares against this save instead of
    // the first read.
    fileText_ = document_.Text();
    document_.Saved();
    UpdateButtons();
    if (host_.saved)
        host_.saved();
    return true;
}

void CTavrin_DlgRules::OnOk()
{
    // The dialog closes only when Apply succeeded or had nothing to save.
    if (OnApply())
        accept();
}

// Cancel ends here. With unsaved edits, the dialog closes only when the user answers Yes to
// discarding them.
void CTavrin_DlgRules::reject()
{
    if (document_.Modified() && host_.messages->Ask(Text("IDS_RULES_DISCARD")) != model::Answer::Yes)
        return;
    ui::SkinnedDialog::reject();
}

}  // namespace tavrin::app
