#include "ui/message_box_messages.h"

#include <QApplication>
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

}  // namespace
}  // namespace tavrin::ui
