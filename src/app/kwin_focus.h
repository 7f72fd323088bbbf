// The application in front on KDE Plasma, whose compositor (KWin) lists its windows to no other
// program on Wayland: a small KWin script, loaded over the session bus, reports each activation and
// the list of windows back to this object on the same bus. Only KWin's own connection is heard.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "profiles/focus_rules.h"

namespace tavrin::app {

inline constexpr const char* kKWinService = "org.kde.KWin";
inline constexpr const char* kFocusReportPath = "/org/tavrin/Tavrin/FocusReport";
inline constexpr const char* kFocusReportInterface = "org.tavrin.Tavrin.FocusReport";

class KWinFocus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrin.Tavrin.FocusReport")
public:
    // None when KWin is not on `bus` or does not take the script, or when the script cannot be
    // written into `folder` (a private folder of this user, which KWin reads it from).
    static std::unique_ptr<KWinFocus> Open(const QDBusConnection& bus, const std::string& folder);
    // Unloads the script and removes its file.
    ~KWinFocus() override;

    const profiles::FocusedApplication& Front() const { return front_; }
    // The windows KWin lists, as its script last reported them.
    const std::vector<profiles::FocusedApplication>& Windows() const { return windows_; }
    // Whether KWin, which runs the script, is still on the bus.
    bool Broken() const;

    // The script, reporting to `service` (this program's name on the bus).
    static QString ScriptText(const QString& service);

signals:
    void FrontChanged();

public slots:
    // From the script: the window activated, by its class, its instance name and its title.
    Q_SCRIPTABLE void Activated(const QString& windowClass, const QString& instance, const QString& caption);
    // From the script: every normal window, as a JSON array of [class, instance name, title].
    Q_SCRIPTABLE void WindowList(const QString& windows);

private:
    KWinFocus(const QDBusConnection& bus, QString scriptPath, QString pluginName);
    // Whether the call being handled came from KWin.
    bool FromKWin() const;

    QDBusConnection bus_;
    QString scriptPath_;
    QString pluginName_;
    QString kwinOwner_;
    profiles::FocusedApplication front_;
    std::vector<profiles::FocusedApplication> windows_;
};

}  // namespace tavrin::app
