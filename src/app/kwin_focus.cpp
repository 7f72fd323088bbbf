/*
 * Finds the front window on KWin by a script that reports back over the bus. Open writes the
 * script into the folder, exports this object's scriptable slots, unloads any leftover script of
 * the same name, then loads and starts the new one. The script calls Activated and WindowList.
 * Both slots ignore any sender but the KWin owner recorded at construction, and they cut every
 * text to a bounded length. Broken compares that owner with the current one. The destructor
 * unexports the object, unloads the script unless KWin is gone, and deletes the file.
 */
#include "app/kwin_focus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace tavrin::app {

namespace {

constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
// Calls to KWin wait no longer than this: the compositor answers at once or not at all.
constexpr int kCallTimeoutMs = 3000;
// Texts and lists longer than these are cut: enough for any rule, bounded for any sender.
constexpr int kTextLimit = 4096;
constexpr int kWindowLimit = 1000;

QDBusMessage Call(const QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
    const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, path, interface, method);
    call.setArguments(arguments);
    // The copy is needed because call is not const; QDBus::Block waits for the reply for at most
    // kCallTimeoutMs.
    return QDBusConnection(bus).call(call, QDBus::Block, kCallTimeoutMs);
}

std::string Bounded(const QString& text)
{
    // Cuts to kTextLimit UTF-16 units before converting.
    return text.left(kTextLimit).toStdString();
}

}  // namespace

QString KWinFocus::ScriptText(const QString& service)
{
    // KWin 6 speaks of windows, KWin 5 of clients; KWin 5 gives a window's class as bytes.
    QString script
        = QStringLiteral(R"(// Tells Tavrin which window is in front, so that the keyboard's profile can follow it.
var service = "@SERVICE@";
var path = "@PATH@";
var iface = "@INTERFACE@";
function text(value) {
    if (value === undefined || value === null)
        return "";
    if (typeof value === "string")
        return value;
    try {
        return String.fromCharCode.apply(null, new Uint8Array(value));
    } catch (e) {
        return String(value);
    }
}
function report(window) {
    if (window)
        callDBus(service, path, iface, "Activated", text(window.resourceClass), text(window.resourceName),
            text(window.caption));
}
function reportList() {
    var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
    var windows = [];
    for (var k = 0; k < all.length; ++k) {
        if (all[k].normalWindow)
            windows.push([text(all[k].resourceClass), text(all[k].resourceName), text(all[k].caption)]);
    }
    // One text: a script's arrays would reach the bus as lists of variants.
    callDBus(service, path, iface, "WindowList", JSON.stringify(windows));
}
(workspace.windowActivated || workspace.clientActivated).connect(report);
(workspace.windowAdded || workspace.clientAdded).connect(reportList);
(workspace.windowRemoved || workspace.clientRemoved).connect(reportList);
report(workspace.activeWindow || workspace.activeClient);
reportList();
)");
    // The placeholders are replaced as plain text, so each value lands inside a JavaScript string
    // literal as given.
    script.replace("@SERVICE@", service);
    script.replace("@PATH@", kFocusReportPath);
    script.replace("@INTERFACE@", kFocusReportInterface);
    return script;
}

std::unique_ptr<KWinFocus> KWinFocus::Open(const QDBusConnection& bus, const std::string& folder)
{
    if (!bus.isConnected() || folder.empty() || !bus.interface()
        || !bus.interface()->isServiceRegistered(kKWinService).value())
        return nullptr;
    // The process id in the name keeps two running copies from unloading or replacing each other's
    // script.
    const QString pluginName = QStringLiteral("tavrin-focus-%1").arg(::getpid());
    const QString scriptPath = QString::fromStdString(folder) + "/" + pluginName + ".js";
    std::string error;
    // The base service is this connection's unique name, so the script calls back this connection
    // and no other.
    if (!platform::WriteFileAtomically(scriptPath.toStdString(), ScriptText(bus.baseService()).toStdString(), error))
        return nullptr;
    std::unique_ptr<KWinFocus> focus(new KWinFocus(bus, scriptPath, pluginName));
    // Only Q_SCRIPTABLE slots are exported. On any null return from here on, the unique_ptr
    // deletes the object, and its destructor removes the file just written.
    if (!focus->bus_.registerObject(kFocusReportPath, focus.get(), QDBusConnection::ExportScriptableSlots))
        return nullptr;
    // A script of this name left by an earlier run of ours that ended abruptly goes first.
    Call(bus, kScriptingPath, kScriptingInterface, "unloadScript", {pluginName});
    const QDBusReply<int> loaded
        = Call(bus, kScriptingPath, kScriptingInterface, "loadScript", {scriptPath, pluginName});
    // loadScript answers with a script id; a missing reply or a negative id means KWin did not
    // take the script.
    if (!loaded.isValid() || loaded.value() < 0)
        return nullptr;
    // Loaded scripts run only after start.
    Call(bus, kScriptingPath, kScriptingInterface, "start");
    return focus;
}

KWinFocus::KWinFocus(const QDBusConnection& bus, QString scriptPath, QString pluginName)
    : bus_(bus)
    , scriptPath_(std::move(scriptPath))
    , pluginName_(std::move(pluginName))
    , kwinOwner_(bus_.interface()->serviceOwner(kKWinService).value())
{
}

KWinFocus::~KWinFocus()
{
    bus_.unregisterObject(kFocusReportPath);
    // When KWin is gone or replaced, its script went with it, and the unload call would only wait
    // out the timeout.
    if (!Broken())
        Call(bus_, kScriptingPath, kScriptingInterface, "unloadScript", {pluginName_});
    QFile::remove(scriptPath_);
}

bool KWinFocus::Broken() const
{
    return !bus_.isConnected() || bus_.interface()->serviceOwner(kKWinService).value() != kwinOwner_;
}

bool KWinFocus::FromKWin() const
{
    // A call made directly, not through the bus, is rejected as well.
    return calledFromDBus() && message().service() == kwinOwner_;
}

void KWinFocus::Activated(const QString& windowClass, const QString& instance, const QString& caption)
{
    if (!FromKWin())
        return;
    // FocusedApplication takes class, caption, instance: not the order of this slot's parameters.
    profiles::FocusedApplication front{Bounded(windowClass), Bounded(caption), Bounded(instance)};
    // The same window again raises no signal.
    if (front == front_)
        return;
    front_ = std::move(front);
    emit FrontChanged();
}

void KWinFocus::WindowList(const QString& windows)
{
    // The bound allows kWindowLimit windows of three texts of kTextLimit each (1000 × 4096 × 3 =
    // 12,288,000); anything longer is dropped before it is parsed.
    if (!FromKWin() || windows.size() > kWindowLimit * kTextLimit * 3)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(windows.toUtf8());
    if (!document.isArray())
        return;
    // A valid array replaces the list outright, even when it is empty; text that is not an array
    // keeps the previous list.
    windows_.clear();
    for (const QJsonValue& window : document.array()) {
        const QJsonArray fields = window.toArray();
        // Entries without exactly three fields are skipped; a field that is not a string becomes
        // an empty text.
        if (fields.size() != 3)
            continue;
        windows_.push_back(
            {Bounded(fields[0].toString()), Bounded(fields[2].toString()), Bounded(fields[1].toString())});
        // No more than kWindowLimit windows are kept.
        if (windows_.size() >= kWindowLimit)
            break;
    }
}

}  // namespace tavrin::app
