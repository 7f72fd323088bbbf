/*
 * Stands in for KWin's scripting service on a test bus. The constructor claims the service name
 * and exports the public slots at /Scripting. Each slot appends to one mutex-guarded record, which
 * the test copies out with Calls. The destructor withdraws the object and the name before it stops
 * the worker thread.
 */
#include "support/fake_kwin.h"

namespace tavrin::testing {

FakeKWinScripting::FakeKWinScripting(QDBusConnection bus)
    : bus_(std::move(bus))
{
    // The thread runs and owns the object before it is exported, so D-Bus calls are answered on
    // that thread's event loop while the test thread is blocked waiting for a reply.
    thread_.start();
    moveToThread(&thread_);
    bus_.registerService(QStringLiteral("org.kde.KWin"));
    bus_.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportAllSlots);
}

FakeKWinScripting::~FakeKWinScripting()
{
    bus_.unregisterObject(QStringLiteral("/Scripting"));
    bus_.unregisterService(QStringLiteral("org.kde.KWin"));
    thread_.quit();
    thread_.wait();
}

FakeKWinScripting::Record FakeKWinScripting::Calls() const
{
    std::lock_guard lock(lock_);
    return record_;
}

void FakeKWinScripting::Refuse()
{
    std::lock_guard lock(lock_);
    refuse_ = true;
}

int FakeKWinScripting::loadScript(const QString& path, const QString& plugin)
{
    std::lock_guard lock(lock_);
    record_.loaded.append(path + " " + plugin);
    // Answers the running count of loads, 1 for the first and 2 for the second, so each accepted
    // script gets a distinct positive id. After Refuse it answers -1, but the call is still
    // recorded.
    return refuse_ ? -1 : record_.loaded.size();
}

void FakeKWinScripting::start()
{
    std::lock_guard lock(lock_);
    ++record_.starts;
}

bool FakeKWinScripting::unloadScript(const QString& plugin)
{
    std::lock_guard lock(lock_);
    record_.unloaded.append(plugin);
    return true;
}

}  // namespace tavrin::testing
