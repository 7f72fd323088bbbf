#include "ui/message_box_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

// Quitting with a message, a question and a file dialog open one over the other: each ends as
// cancelled, so that the loops they run return at once and nothing waits for a person.
TEST(MessageBoxMessagesTest, QuittingEndsEveryOpenBoxAsCancelledAndOpensNoMore)
{
    MessageBoxMessages messages;
    std::optional<model::Answer> answer;
    std::optional<std::optional<std::string>> chosen;
    bool messageReturned = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(50, [&] { messages.CloseAll(); });
                chosen = messages.ChooseFileToOpen({"profile.tvn", "(*.tvn)|*.tvn||", "tvn", false});
            });
            answer = messages.Ask("Apply the changes first?");
        });
        messages.ShowMessage("A message");
        messageReturned = true;
    });
    QTimer::singleShot(10000, [] { QApplication::exit(1); });  // a box left open fails the test
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (messageReturned)
            QApplication::exit(0);
    });
    poll.start(10);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(messageReturned);
    EXPECT_EQ(answer, model::Answer::No);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_FALSE(chosen->has_value());

    // A message after quitting (a read that failed because it was abandoned) opens nothing.
    messages.ShowMessage("Reading the keyboard failed");
    EXPECT_EQ(messages.Ask("Apply?"), model::Answer::No);
    EXPECT_FALSE(messages.ChooseColour(0).has_value());
}

// A notice never waits for the user: a second one while the first is open joins it, and the
// notice goes when what it told has passed.
TEST(MessageBoxMessagesTest, NoticesShareOneBoxThatClosesWithWhatTheyTold)
{
    MessageBoxMessages messages;
    const auto open = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                boxes.push_back(box);
        return boxes;
    };
    messages.Notify("The default key layout could not be read.");
    messages.Notify("The key maps were not read; the profiles shown are those of the working file.");
    messages.Notify("The default key layout could not be read.");
    ASSERT_EQ(open().size(), 1u);
    EXPECT_EQ(open()[0]->text(),
        "The default key layout could not be read.\n\nThe key maps were not read; the profiles shown are those "
        "of the working file.");
    messages.CloseNotification();
    QApplication::processEvents();
    EXPECT_TRUE(open().empty());
    messages.Notify("Another notice");
    ASSERT_EQ(open().size(), 1u);
    EXPECT_EQ(open()[0]->text(), "Another notice");
    messages.CloseAll();
}

}  // namespace
}  // namespace tavrin::ui
