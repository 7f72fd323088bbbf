/*
 * Builds the profile dialog from its skin and keeps a profile list model and a three-column tree
 * in step. Every edit goes to the list first, and then FillTable rebuilds the whole tree from it.
 * The filling_ flag keeps the tree's own change signals from feeding back while it is rebuilt.
 * Apply stores the list in the settings and passes the checked row to the host's apply callback.
 * Only a full success clears the modified state that enables Apply.
 */
#include "app/profile_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "profiles/profile_file.h"
#include "profiles/profile_menu.h"

namespace tavrin::app {
namespace {

// The buttons' pictures: normal, hover and pressed. Loaded once per run.
ui::SkinPictureSet& Pictures()
{
    static ui::SkinPictureSet pictures({"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg"});
    return pictures;
}

}  // namespace

// Base classes are initialised first, so the base still reads help from the parameter before it is
// moved into host_. The list is built from host_ after the move, which works because host_ is
// declared before list_.
CTavrin_DlgProfile::CTavrin_DlgProfile(
    QWidget* parent, const std::string& layoutFile, const std::string& skinFolder, ProfileDialogHost host)
    : ui::SkinnedDialog(parent, layoutFile, skinFolder, openCount_, host.help)
    , host_(std::move(host))
    , list_(profiles::ProfileList::ForProfiles(host_.workingFile, host_.activeProfile))
{
    setObjectName("ProfileDialog");
    setWindowTitle(QString::fromStdString(host_.texts->Text("IDS_PROFILE_DIALOG_TITLE")));
}

bool CTavrin_DlgProfile::LayOut()
{
    // A missing picture set stops the layout here, before AddButton dereferences the loaded
    // pictures.
    if (!ApplyDialogSkin(Pictures().Load(SkinFolder()) != nullptr, "the profile dialog's pictures"))
        return false;
    ReleaseDoubleSizeOnClose(Pictures());
    const auto text = [this](const char* key) { return host_.texts->Text(key); };
    AddButton("FUNC_ADD", "IDS_PROFILE_ADD", [this] { OnAdd(); });
    AddButton("FUNC_LOAD", "IDS_PROFILE_LOAD", [this] { OnLoad(); });
    AddButton("FUNC_DELETE", "IDS_PROFILE_DELETE", [this] { OnDelete(); });
    apply_ = AddButton("CONTROL2_APPLY", "IDS_MAIN_Apply", [this] { OnApply(); });
    AddButton("CONTROL_OK", "IDS_MAIN_OK", [this] { OnOk(); });
    AddButton("CONTROL_CANCEL", "IDS_MAIN_Cancel", [this] { reject(); });

    table_ = AddSkinControl("PROGRAM_LIST", new QTreeWidget(this));
    table_->setColumnCount(3);
    table_->setHeaderLabels({QString::fromStdString(text("IDS_PROFILE_COLUMN_ACTIVE")),
        QString::fromStdString(text("IDS_PROFILE_COLUMN_NAME")),
        QString::fromStdString(text("IDS_PROFILE_COLUMN_PATH"))});
    table_->setColumnWidth(0, 60);
    table_->setColumnWidth(1, 120);
    table_->setColumnWidth(2, 230);
    table_->setRootIsDecorated(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAllColumnsShowFocus(true);
    // Only check-box changes in the first column reach the list, and not while the tree is being
    // filled. The tree is then rebuilt so it shows the list's state after SetChecked, including
    // anything that call did to other rows.
    connect(table_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (filling_ || column != 0)
            return;
        list_.SetChecked(
            static_cast<std::size_t>(table_->indexOfTopLevelItem(item)), item->checkState(0) == Qt::Checked);
        FillTable();
    });
    FillTable();
    list_.ClearModified();
    // Called again because the UpdateApply inside FillTable ran before the modified flag was
    // cleared, so the dialog opens with Apply disabled.
    UpdateApply();
    // The list first, then the buttons in the order they read.
    setTabOrder(table_, findChild<ui::CPngButton*>("FUNC_ADD"));
    table_->setFocus();
    return true;
}

void CTavrin_DlgProfile::keyPressEvent(QKeyEvent* event)
{
    // The event is consumed in both cases, so the base dialog never receives Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<ui::CPngButton*>(focusWidget()))
            button->click();
        else
            OnOk();
        return;
    }
    ui::SkinnedDialog::keyPressEvent(event);
}

ui::CPngButton* CTavrin_DlgProfile::AddButton(const char* key, const char* text, std::function<void()> command)
{
    return AddSkinButton(key, *Pictures().Load(SkinFolder()), host_.texts->Text(text), std::move(command));
}

void CTavrin_DlgProfile::FillTable()
{
    // ProfileChosen may run before LayOut has made the table.
    if (!table_)
        return;
    // setCheckState emits itemChanged for each new item; the flag makes the handler ignore those
    // signals.
    filling_ = true;
    table_->clear();
    std::array<std::string, 3> names;
    // The texts named by kProfileNameTexts are looked up once per fill, and ShownProfileName
    // receives them for every row.
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = host_.texts->Text(profiles::kProfileNameTexts[i]);
    for (std::size_t index = 0; index < list_.Rows().size(); ++index) {
        const profiles::ProfileRow& row = list_.Rows()[index];
        auto* item = new QTreeWidgetItem(table_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setText(1, QString::fromStdString(profiles::ShownProfileName(row.name, index, names)));
        item->setText(2, QString::fromStdString(row.folder));
    }
    filling_ = false;
    // Runs after every fill, so Apply follows any change made through the list.
    UpdateApply();
}

void CTavrin_DlgProfile::UpdateApply()
{
    if (apply_)
        apply_->setEnabled(list_.Modified());
}

void CTavrin_DlgProfile::OnAdd()
{
    // The save dialog starts in the profile folder with the new profile's default name. Cancelling
    // returns nothing and changes nothing.
    const std::optional<std::string> path = host_.messages->ChooseFileToSave(
        profiles::ProfileFileChoice(true, host_.profileFolder + profiles::kNewProfileName));
    if (!path)
        return;
    // The file is written before it joins the list, so a failed write leaves the list untouched
    // and reports the path.
    if (!profiles::CreateDefaultProfileFile(*path)) {
        host_.messages->ShowMessage(host_.texts->Text("IDS_PROFILE_FILE_NOT_WRITTEN") + " " + *path);
        return;
    }
    list_.Append(*path);
    FillTable();
}

void CTavrin_DlgProfile::OnLoad()
{
    const std::optional<std::string> path
        = host_.messages->ChooseFileToOpen(profiles::ProfileFileChoice(false, host_.profileFolder + "*.tvn"));
    if (!path)
        return;
    list_.Append(*path);
    FillTable();
}

void CTavrin_DlgProfile::OnDelete()
{
    QTreeWidgetItem* item = table_->currentItem();
    // With no current row, Delete does nothing.
    if (!item)
        return;
    list_.Remove(static_cast<std::size_t>(table_->indexOfTopLevelItem(item)));
    FillTable();
}

bool CTavrin_DlgProfile::OnApply()
{
    std::optional<int> active = list_.CheckedRow();
    // A check on the row at index kProfileRowsWithAMode or later is reported and then treated as
    // no row checked. The list is still stored and apply is still called, with nothing active.
    if (active && *active >= profiles::kProfileRowsWithAMode) {
        host_.messages->ShowMessage(host_.texts->Text("IDS_PROFILE_ONLY_FOUR_ROWS"));
        active.reset();
    }
    std::string failure;
    // Apply is called even when storing fails. Both failure texts are joined, with a space between
    // them, into one message.
    if (!list_.Store(*host_.settings))
        failure = host_.texts->Text("IDS_PROFILE_LIST_NOT_STORED") + " " + host_.settings->Path();
    if (const std::string applied = host_.apply ? host_.apply(active) : std::string(); !applied.empty())
        failure += (failure.empty() ? "" : " ") + applied;
    if (!failure.empty()) {
        host_.messages->ShowMessage(failure);
        return false;
    }
    // The modified state is cleared only when both steps succeeded, so after a failure Apply stays
    // enabled for another try.
    list_.ClearModified();
    UpdateApply();
    return true;
}

void CTavrin_DlgProfile::OnOk()
{
    // The dialog closes only when apply succeeded, so after a reported failure it stays open.
    if (OnApply())
        accept();
}

void CTavrin_DlgProfile::ProfileChosen(int profile)
{
    // The list marks the row, and the refill shows it checked and updates Apply.
    list_.ProfileChosen(profile);
    FillTable();
}

}  // namespace tavrin::app
