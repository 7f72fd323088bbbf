#include "app/focus_following.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>

#include "app/kwin_focus.h"
#include "app/tavrin_app.h"
#include "platform/atomic_file.h"
#include "platform/user_folders.h"
#include "platform/wayland_focus.h"
#include "platform/x11_focus.h"

namespace tavrin::app {

FocusFollowing::FocusFollowing(Host host, std::string rulesPath, QObject* parent)
    : QObject(parent)
    , host_(std::move(host))
    , rulesPath_(std::move(rulesPath))
{
    burst_.setSingleShot(true);
    connect(&burst_, &QTimer::timeout, this, [this] { OnBurstDue(); });
    // The folder too: an editor that saves by renaming, or a file made later, is seen as well. It
    // is the settings' folder, made here when nothing was saved yet, so that there is one to watch.
    const QString folder = QFileInfo(QString::fromStdString(rulesPath_)).absolutePath();
    QDir().mkpath(folder);
    watcher_.addPath(folder);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { ReadRules(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { ReadRules(); });
    ReadRules();
}

FocusFollowing::~FocusFollowing() = default;

bool FocusFollowing::Start()
{
    // On Wayland the compositor knows the window in front, whatever platform Qt draws with (an X11
    // program under XWayland would hear only of X11 clients). KWin, which lists them to no client,
    // tells a script of ours; other compositors that do not list them give none.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        wayland_ = platform::WaylandFocus::Open();
        if (!wayland_)
            return StartKWin();
        Follow(wayland_->Descriptor(), [this] {
            if (wayland_->ReadEvents())
                OnFocus({wayland_->Front().appId, wayland_->Front().title, ""});
            return !wayland_->Broken();
        });
        OnFocus({wayland_->Front().appId, wayland_->Front().title, ""});
        return true;
    }
    // X11's active window, on the xcb platform only: under a Wayland compositor it would name the
    // wrong application.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    x11_ = platform::X11Focus::Open();
    if (!x11_)
        return false;
    Follow(x11_->Descriptor(), [this] {
        if (x11_->ReadEvents())
            OnFocus({x11_->Front().windowClass, x11_->Front().title, x11_->Front().instance});
        return !x11_->Broken();
    });
    OnFocus({x11_->Front().windowClass, x11_->Front().title, x11_->Front().instance});
    return true;
}

bool FocusFollowing::StartKWin()
{
    // KDE Plasma's compositor tells only a script of its own, which this loads and which reports
    // back over the session bus.
    kwin_ = KWinFocus::Open(QDBusConnection::sessionBus(), platform::RuntimeFolder());
    if (!kwin_)
        return false;
    connect(kwin_.get(), &KWinFocus::FrontChanged, this, [this] { OnFocus(kwin_->Front()); });
    return true;
}

void FocusFollowing::Follow(int descriptor, std::function<bool()> read)
{
    events_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(events_, &QSocketNotifier::activated, this, [this, read = std::move(read)] {
        if (!read()) {
            // The desktop went away (a compositor that ended): nothing more to follow.
            events_->setEnabled(false);
            Trace("the window in front is no longer followed");
        }
    });
}

void FocusFollowing::ReadRules()
{
    const QString path = QString::fromStdString(rulesPath_);
    if (QFileInfo::exists(path) && !watcher_.files().contains(path))
        watcher_.addPath(path);
    const std::string text = platform::ReadWholeFile(rulesPath_, profiles::kFocusRulesFileLimit).value_or("");
    if (text == rulesText_ && !follower_.Rules().rules.empty())
        return;
    rulesText_ = text;
    const profiles::ParsedFocusRules parsed = profiles::ParseFocusRules(text);
    problems_.clear();
    for (const profiles::FocusRuleProblem& problem : parsed.problems) {
        problems_.push_back(std::to_string(problem.line) + ": " + problem.message);
        std::fprintf(
            stderr, "tavrin: %s:%zu: %s (left out)\n", rulesPath_.c_str(), problem.line, problem.message.c_str());
    }
    follower_.SetRules(parsed.rules);
    Trace(("profile rules: " + std::to_string(parsed.rules.rules.size())).c_str());
    Retry();
}

void FocusFollowing::OnFocus(const profiles::FocusedApplication& application)
{
    // No window in front (the window manager passes through none between two, and a click on the
    // desktop leaves none): the application that was in front is followed still.
    if (application.appId.empty() && application.instance.empty() && application.title.empty())
        return;
    Trace(("in front: " + application.appId + " " + application.instance).c_str());
    if (!IsThisProgram(application))
        lastOther_ = application;
    Act(follower_.OnFocus(application, std::chrono::steady_clock::now(), host_.keyboardProfile(), host_.obstacles()));
}

void FocusFollowing::OnBurstDue()
{
    Act(follower_.OnDue(std::chrono::steady_clock::now(), host_.keyboardProfile(), host_.obstacles()));
}

void FocusFollowing::OnKeyboardProfile(int profile)
{
    follower_.OnKeyboardProfile(profile);
    if (host_.choiceChanged)
        host_.choiceChanged();
}

void FocusFollowing::Retry()
{
    Act(follower_.Retry(host_.keyboardProfile(), host_.obstacles()));
}

void FocusFollowing::Act(const profiles::FollowDecision& decision)
{
    using Action = profiles::FollowDecision::Action;
    switch (decision.action) {
    case Action::Nothing:
        break;
    case Action::Wait: {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(decision.due - std::chrono::steady_clock::now());
        burst_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
        return;
    }
    case Action::Write:
        follower_.Written(decision.profile);
        Trace(("rule writes profile " + std::to_string(decision.profile + 1)).c_str());
        host_.write(decision.profile);
        break;
    case Action::Blocked:
        if (host_.blocked)
            host_.blocked(decision.reason, decision.profile);
        break;
    }
    if (host_.choiceChanged)
        host_.choiceChanged();
}

std::string FocusFollowing::ChosenRule() const
{
    const std::optional<profiles::FocusChoice>& choice = follower_.Choice();
    if (!choice || !choice->rule || follower_.KeyboardHolds() || !choice->profile
        || *choice->profile != host_.keyboardProfile())
        return {};
    return profiles::FocusRuleLine(follower_.Rules().rules[*choice->rule]);
}

bool FocusFollowing::Following() const
{
    return (wayland_ && !wayland_->Broken()) || (x11_ && !x11_->Broken()) || (kwin_ && !kwin_->Broken());
}

std::vector<profiles::FocusedApplication> FocusFollowing::RunningApplications()
{
    std::vector<profiles::FocusedApplication> listed;
    if (wayland_ && !wayland_->Broken()) {
        for (const platform::FrontToplevel& window : wayland_->Windows())
            listed.push_back({window.appId, window.title, ""});
    } else if (kwin_) {
        listed = kwin_->Windows();
    } else if (x11_ && !x11_->Broken()) {
        for (const platform::FrontWindow& window : x11_->Windows())
            listed.push_back({window.windowClass, window.title, window.instance});
        // Events that came with the replies wait in the connection's queue, not on its descriptor.
        if (x11_->ReadEvents())
            OnFocus({x11_->Front().windowClass, x11_->Front().title, x11_->Front().instance});
    }
    std::vector<profiles::FocusedApplication> running;
    for (profiles::FocusedApplication& application : listed) {
        const bool known = std::any_of(running.begin(), running.end(), [&](const profiles::FocusedApplication& each) {
            return each.appId == application.appId && each.instance == application.instance
                && (!application.appId.empty() || !application.instance.empty() || each.title == application.title);
        });
        if (!known && !IsThisProgram(application)
            && !(application.appId.empty() && application.instance.empty() && application.title.empty()))
            running.push_back(std::move(application));
    }
    // By name, as a person looks for one: the desktop's own order is that of their making.
    const auto name = [](const profiles::FocusedApplication& application) {
        return QString::fromStdString(application.appId.empty() ? application.instance : application.appId);
    };
    std::stable_sort(running.begin(), running.end(),
        [&](const auto& a, const auto& b) { return name(a).compare(name(b), Qt::CaseInsensitive) < 0; });
    return running;
}

bool FocusFollowing::IsThisProgram(const profiles::FocusedApplication& application)
{
    // Qt names the window after the desktop entry on Wayland and after the program on X11.
    const QString ids[] = {QGuiApplication::desktopFileName(), QCoreApplication::applicationName()};
    for (const QString& id : ids) {
        if (id.isEmpty())
            continue;
        if (QString::fromStdString(application.appId).compare(id, Qt::CaseInsensitive) == 0
            || QString::fromStdString(application.instance).compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace tavrin::app
