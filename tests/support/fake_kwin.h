// KWin's scripting service as a test's private bus offers it: the scripts it is asked to load,
// start and unload are kept for the test to read. It lives on a thread of its own, as KWin lives in
// a process of its own, so that the program's blocking calls to it are answered.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <mutex>

namespace tavrin::testing {

class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    // Owns org.kde.KWin on `bus` (a connection of its own) and answers at /Scripting.
    explicit FakeKWinScripting(QDBusConnection bus);
    ~FakeKWinScripting() override;

    struct Record {
        QStringList loaded;  // "PATH PLUGIN", in order
        QStringList unloaded;
        int starts = 0;
    };
    Record Calls() const;
    // loadScript answers -1, as KWin does for a script it cannot read.
    void Refuse();
    QDBusConnection& Bus() { return bus_; }

public slots:
    int loadScript(const QString& path, const QString& plugin);
    void start();
    bool unloadScript(const QString& plugin);

private:
    QDBusConnection bus_;
    QThread thread_;
    mutable std::mutex lock_;
    Record record_;
    bool refuse_ = false;
};

}  // namespace tavrin::testing
