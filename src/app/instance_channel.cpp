#include "app/instance_channel.h"

#include <QPointer>
#include <QSocketNotifier>
#include <chrono>

#include "app/window_messages.h"

namespace tavrin::app {

bool AcceptedFromOutside(const InstanceMessage& message)
{
    return (message.number == MSG_OPEN && message.wParam == MSG_OPEN_CHECK)
        || (message.number == MSG_KILL && message.wParam == MSG_KILL_CHECK)
        || (message.number == MSG_KEYBOARD_CHANGED && message.wParam == MSG_KEYBOARD_CHANGED_CHECK);
}

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
{
}

InstanceServer::~InstanceServer()
{
    Close();
}

bool InstanceServer::Listen(const std::string& name)
{
    Close();
    if (!listener_.Listen(name, error_))
        return false;
    listening_ = std::make_unique<QSocketNotifier>(listener_.Descriptor(), QSocketNotifier::Read);
    connect(listening_.get(), &QSocketNotifier::activated, this, &InstanceServer::OnNewConnection);
    return true;
}

void InstanceServer::Close()
{
    // The notifier lets go of the descriptor before it is closed.
    listening_.reset();
    listener_.Close();
}

void InstanceServer::OnNewConnection()
{
    for (int fd = listener_.Accept(); fd >= 0; fd = listener_.Accept()) {
        auto connection = std::make_shared<platform::ChannelConnection>(fd);
        // The connection lives as long as its notifier's slot: it closes once that is deleted.
        auto* readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(readable, &QSocketNotifier::activated, this, [this, readable, connection] {
            const platform::ChannelConnection::Progress progress = connection->ReadMore();
            if (progress == platform::ChannelConnection::Progress::Waiting)
                return;
            readable->setEnabled(false);
            if (progress == platform::ChannelConnection::Progress::Complete) {
                // The handler may end the program's loop or the server; the connection lives on
                // here until the answer is out.
                const std::shared_ptr<platform::ChannelConnection> kept = connection;
                QPointer<QSocketNotifier> alive(readable);
                const InstanceMessage message = kept->Message();
                const std::uint32_t result = handler_ && AcceptedFromOutside(message) ? handler_(message) : 0;
                kept->Answer(result);
                if (!alive)
                    return;
            }
            readable->deleteLater();
        });
    }
}

std::optional<std::uint32_t> SendInstanceMessage(const std::string& name, const InstanceMessage& message, int timeoutMs)
{
    bool connected = false;
    const std::optional<std::uint32_t> answer
        = platform::SendChannelMessage(name, message, std::chrono::milliseconds(timeoutMs), &connected);
    // Connected means an instance was found, whether or not it answers in time.
    if (!connected)
        return std::nullopt;
    return answer.value_or(0u);
}

}  // namespace tavrin::app
