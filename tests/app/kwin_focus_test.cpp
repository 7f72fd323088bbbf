// The application in front on KDE Plasma, through a KWin script, over a private bus on which a fake
// KWin stands in: the script is written where KWin reads it, loaded under a name of its own (one left
// by an earlier run first unloaded) and started; what KWin's connection reports is followed, what
// any other connection says is not, and the script goes when the program stops following.
#include "app/kwin_focus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fake_kwin.h"
#include "support/fake_logind.h"
#include "support/temporary_folder.h"

namespace tavrin::app {
namespace {

bool PumpUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class KWinFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(bus_.Start(), "");
        program_ = bus_.Connect("program");
    }

    // Sends a report to the program as the script would, from `from`.
    void Report(QDBusConnection from, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage call
            = QDBusMessage::createMethodCall(program_.baseService(), kFocusReportPath, kFocusReportInterface, method);
        call.setArguments(arguments);
        from.asyncCall(call);
    }

    testing::FakeLogindBus bus_;
    QDBusConnection program_{QString()};
    testing::TemporaryFolder folder_;
};

TEST_F(KWinFocusTest, TheScriptIsLoadedStartedFollowedAndUnloaded)
{
    EXPECT_EQ(KWinFocus::Open(program_, folder_.Path().string()), nullptr) << "no KWin on the bus";

    testing::FakeKWinScripting kwin(bus_.Connect("kwin"));
    ASSERT_TRUE(PumpUntil([&] { return program_.interface()->isServiceRegistered(kKWinService).value(); }));
    std::unique_ptr<KWinFocus> focus = KWinFocus::Open(program_, folder_.Path().string());
    ASSERT_NE(focus, nullptr);
    const QString plugin = QStringLiteral("tavrin-focus-%1").arg(::getpid());
    const QString script = QString::fromStdString(folder_.Path().string()) + "/" + plugin + ".js";
    testing::FakeKWinScripting::Record calls = kwin.Calls();
    EXPECT_EQ(calls.unloaded, QStringList{plugin}) << "one left by an earlier run goes first";
    EXPECT_EQ(calls.loaded, QStringList{script + " " + plugin});
    EXPECT_EQ(calls.starts, 1);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), KWinFocus::ScriptText(program_.baseService()));
    EXPECT_TRUE(KWinFocus::ScriptText(":1.7").contains("var service = \":1.7\";"));

    int changes = 0;
    QObject::connect(focus.get(), &KWinFocus::FrontChanged, [&] { ++changes; });
    Report(kwin.Bus(), "Activated", {"steam", "steam_app_570", "Dota 2"});
    ASSERT_TRUE(PumpUntil([&] { return changes == 1; }));
    EXPECT_EQ(focus->Front(), (profiles::FocusedApplication{"steam", "Dota 2", "steam_app_570"}));
    Report(kwin.Bus(), "WindowList", {R"([["firefox","Navigator","News"],["foot","foot","~"],["bad"]])"});
    ASSERT_TRUE(PumpUntil([&] { return focus->Windows().size() == 2; }));
    EXPECT_EQ(focus->Windows()[1], (profiles::FocusedApplication{"foot", "~", "foot"}));

    // Anyone else on the bus is not heard; nor is a list that is no list.
    QDBusConnection other = bus_.Connect("other");
    Report(other, "Activated", {"spoof", "spoof", "spoof"});
    Report(other, "WindowList", {R"([])"});
    Report(kwin.Bus(), "WindowList", {"not json"});
    Report(kwin.Bus(), "Activated", {"editor", "editor", "notes"});
    ASSERT_TRUE(PumpUntil([&] { return changes == 2; }));
    EXPECT_EQ(focus->Front().appId, "editor");
    EXPECT_EQ(focus->Windows().size(), 2u);
    EXPECT_FALSE(focus->Broken());

    focus.reset();
    EXPECT_EQ(kwin.Calls().unloaded, (QStringList{plugin, plugin}));
    EXPECT_FALSE(QFile::exists(script));
}

TEST_F(KWinFocusTest, AScriptKWinRefusesLeavesNothingBehind)
{
    testing::FakeKWinScripting kwin(bus_.Connect("kwin"));
    kwin.Refuse();
    ASSERT_TRUE(PumpUntil([&] { return program_.interface()->isServiceRegistered(kKWinService).value(); }));
    EXPECT_EQ(KWinFocus::Open(program_, folder_.Path().string()), nullptr);
    EXPECT_EQ(kwin.Calls().starts, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

// The script itself, run by Node.js against stand-ins of KWin 6's and KWin 5's scripting objects.
TEST_F(KWinFocusTest, TheScriptReportsOnKWin6AndKWin5)
{
    const std::string script = (folder_.Path() / "focus.js").string();
    const std::string log = (folder_.Path() / "node.log").string();
    {
        QFile file(QString::fromStdString(script));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KWinFocus::ScriptText(":1.42").toUtf8());
    }
    // Built piece by piece: GCC 12 warns wrongly on a chain of literals added to a string.
    std::string command = TAVRIN_NODE;
    command.append(" ").append(TAVRIN_KWIN_SCRIPT_CHECK).append(" ").append(script);
    command.append(" >").append(log).append(" 2>&1");
    const int status = std::system(command.c_str());
    QFile output(QString::fromStdString(log));
    output.open(QIODevice::ReadOnly);
    EXPECT_EQ(status, 0) << output.readAll().toStdString();
}

}  // namespace
}  // namespace tavrin::app
