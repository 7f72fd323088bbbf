/*
 * Answers the core's user messages with Qt message boxes and file and colour dialogs, each opened
 * over the window while that window is visible. CloseAll sets a flag after which each call returns
 * at once: a message is dropped, a question gets No, and a chooser gets nothing. Notify keeps a
 * single non-modal box in a guarded pointer; the box deletes itself when closed, and later notices
 * are appended to it while it is open.
 */
#include "ui/message_box_messages.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QStringList>

#include "ui/skin_pictures.h"

namespace tavrin::ui {

QWidget* MessageBoxMessages::Over() const
{
    // The guarded pointer is null once the parent is destroyed. A hidden parent also gives null,
    // so the box opens as a window of its own.
    return parent_ && parent_->isVisible() ? parent_.data() : nullptr;
}

void MessageBoxMessages::ShowMessage(const std::string& text)
{
    if (closed_)
        return;
    // The static call runs its own loop and returns only when the box is dismissed.
    QMessageBox::information(Over(), QString::fromLatin1(kMessageCaption), QString::fromStdString(text));
}

void MessageBoxMessages::Notify(const std::string& text)
{
    if (closed_)
        return;
    if (notification_) {
        // One box at a time: a second notice joins the one still open.
        const QString added = QString::fromStdString(text);
        // Text already present anywhere in the box, even as part of a longer notice, is not added
        // again.
        if (!notification_->text().contains(added))
            notification_->setText(notification_->text() + "\n\n" + added);
        return;
    }
    // Titled as the program's other boxes, so that the desktop names it.
    notification_ = new QMessageBox(
        QMessageBox::NoIcon, QString::fromLatin1(kMessageCaption), QString::fromStdString(text), QMessageBox::Ok);
    notification_->setAttribute(Qt::WA_DeleteOnClose);
    notification_->open();
}

void MessageBoxMessages::CloseNotification()
{
    if (notification_)
        notification_->close();
}

model::Answer MessageBoxMessages::Ask(const std::string& text)
{
    if (closed_)
        return model::Answer::No;
    // No is the default, and any way of closing the box other than Yes counts as No.
    const auto button = QMessageBox::question(Over(), QString::fromLatin1(kMessageCaption),
        QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return button == QMessageBox::Yes ? model::Answer::Yes : model::Answer::No;
}

void MessageBoxMessages::CloseAll()
{
    // Set before rejecting, so a loop that returns and asks again gets the closed answers.
    closed_ = true;
    CloseNotification();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

// For example, "(*.tvn)|*.tvn|(*.*)|*.*||" splits into four non-empty parts, giving "(*.tvn)
// (*.tvn);;(*.*) (*.*)". A description left without a pattern is dropped.
QString FileDialogFilter(const std::string& filter)
{
    // Pairs of "description|pattern", ended by "||".
    const QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + " " + "(" + parts[i + 1] + ")";
    return entries.join(";;");
}

std::optional<std::string> MessageBoxMessages::ChooseFileToOpen(const model::FileChoice& choice)
{
    if (closed_)
        return std::nullopt;
    const QString path = QFileDialog::getOpenFileName(
        Over(), QString(), QString::fromStdString(choice.initialName), FileDialogFilter(choice.filter));
    // An empty path is how the dialog reports that it was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::uint32_t> MessageBoxMessages::ChooseColour(std::uint32_t initial)
{
    if (closed_)
        return std::nullopt;
    const QColor chosen = QColorDialog::getColor(ColourOfValue(initial), Over());
    // An invalid colour means the user cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    return ValueOfColour(chosen);
}

std::optional<std::string> MessageBoxMessages::ChooseFileToSave(const model::FileChoice& choice)
{
    if (closed_)
        return std::nullopt;
    QFileDialog dialog(Over(), QString(), QString::fromStdString(choice.initialName), FileDialogFilter(choice.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromStdString(choice.defaultSuffix));
    // A name typed without a suffix takes the one of the kind of file chosen below it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &choice](const QString& filter) {
        // For example, "(*.tvn)" gives "tvn" from the text after "(*." up to ')'. "(*.*)" gives
        // "*", and an entry with no "(*." gives empty; both fall back to the choice's own default
        // suffix.
        const qsizetype start = filter.indexOf("(*.");
        const QString suffix = start < 0 ? QString() : filter.mid(start + 3).section(')', 0, 0);
        dialog.setDefaultSuffix(
            suffix.isEmpty() || suffix == "*" ? QString::fromStdString(choice.defaultSuffix) : suffix);
    });
    if (!choice.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelled, or accepted without a file, both give nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace tavrin::ui
