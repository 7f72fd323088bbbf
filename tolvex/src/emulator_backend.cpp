// The back end that talks to tolvex-emu over its Unix socket instead of hidraw. One thread keeps
// the connection (and reconnects, which the library sees as the keyboard being re-plugged), cuts
// the stream into frames, answers waiting calls and hands input reports to the readers.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "backend.h"
#include "tolvex/emu_protocol.h"
#include "unix_socket.h"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using emu::MessageType;

// How long Call waits for a Result before returning no answer.
constexpr auto kCallTimeout = 2000ms;
// Pause between connection attempts, cut short when Stop writes to the wake pipe.
constexpr auto kReconnectPause = 50ms;
// The longest Start waits for MarkFirstContact before returning anyway.
constexpr auto kFirstContactWait = 1000ms;

// Caller threads issue Call and register readers, while the one connection thread reads. mutex_
// guards the descriptor, pending calls and interface list, writeMutex_ keeps frames whole on the
// socket, and readersMutex_ guards the sinks.
class EmulatorBackend final : public Backend {
public:
    explicit EmulatorBackend(std::string socketPath)
        : socketPath_(std::move(socketPath))
    {
    }
    ~EmulatorBackend() override { Stop(); }

    bool Start(BackendListener& listener) override
    {
        // The pipe only wakes the connection thread's poll when Stop is called.
        if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
            return false;
        listener_ = &listener;
        connection_ = std::thread([this] { KeepConnected(); });
        // Give a running emulator the chance to tell its interfaces before the first count.
        std::unique_lock lock(mutex_);
        // Returns true whether or not contact came within the wait; with no emulator, the failed
        // first connect marks contact at once.
        changed_.wait_for(lock, kFirstContactWait, [this] { return firstContactDone_; });
        return true;
    }

    void Stop() override
    {
        // Never started, or already stopped: there is nothing to join.
        if (!connection_.joinable())
            return;
        // Set before the wake byte so that the woken thread leaves both loops. The byte is never
        // read, so any later poll on the pipe also returns at once.
        stopping_ = true;
        const std::uint8_t wake = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakePipe_[1], &wake, 1);
        connection_.join();
        CloseQuietly(wakePipe_[0]);
        CloseQuietly(wakePipe_[1]);
    }

    // The interfaces the emulator last announced. It announces every plug and unplug before it
    // answers anything else, so the list is as fresh as a hot-plug monitor's would be.
    std::vector<InterfaceInfo> Interfaces() override
    {
        std::lock_guard lock(mutex_);
        return interfaces_;
    }

    int Write(const InterfaceInfo& target, std::span<const std::uint8_t> report) override
    {
        std::vector<std::uint8_t> payload;
        // The 12 header bytes are an 8-byte send time in steady_clock nanoseconds, then usage page
        // and usage at 2 bytes each.
        payload.reserve(12 + report.size());
        const auto sent = std::chrono::steady_clock::now().time_since_epoch();
        emu::PutU64(payload, static_cast<std::uint64_t>(std::chrono::nanoseconds(sent).count()));
        emu::PutU16(payload, target.usagePage);
        emu::PutU16(payload, target.usage);
        payload.insert(payload.end(), report.begin(), report.end());
        const auto answer = Call(MessageType::StampedWrite, payload);
        // No connection, a failed send and a timeout all read as 0 bytes written.
        return answer ? answer->value : 0;
    }

    int GetFeature(const InterfaceInfo& target, std::span<std::uint8_t> buffer) override
    {
        if (buffer.empty())
            return 0;
        std::vector<std::uint8_t> payload;
        emu::PutU16(payload, target.usagePage);
        emu::PutU16(payload, target.usage);
        // The buffer's first byte goes out as the report ID, followed by the length asked for,
        // capped at 0xFFFF.
        payload.push_back(buffer[0]);
        emu::PutU16(payload, static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), 0xFFFF)));
        const auto answer = Call(MessageType::FeatureGet, payload);
        if (!answer || answer->value <= 0)
            return 0;
        // The answer is cut to the caller's buffer: 70 bytes back into a 65-byte buffer copies 65
        // and returns 65.
        const std::size_t count = std::min(answer->bytes.size(), buffer.size());
        std::copy_n(answer->bytes.begin(), count, buffer.begin());
        return static_cast<int>(count);
    }

    int SetFeature(const InterfaceInfo& target, std::span<const std::uint8_t> report) override
    {
        std::vector<std::uint8_t> payload;
        emu::PutU16(payload, target.usagePage);
        emu::PutU16(payload, target.usage);
        payload.insert(payload.end(), report.begin(), report.end());
        const auto answer = Call(MessageType::FeatureSet, payload);
        return answer ? answer->value : 0;
    }

    std::unique_ptr<InputReader> OpenReader(const InterfaceSelector& selector, ReportSink sink) override;

    // Blocks while Deliver is calling sinks, so once this returns the reader's sink is never
    // called again.
    void RemoveReader(std::uint64_t id)
    {
        std::lock_guard lock(readersMutex_);
        readers_.erase(id);
    }

private:
    // value holds the first 4 bytes of a Result payload, and bytes holds the rest.
    struct Answer {
        int value = 0;
        std::vector<std::uint8_t> bytes;
    };
    // Lives on the stack of Call. pending_ points to it only until Call erases it under mutex_, so
    // Handle and Disconnect never write into a finished frame.
    struct PendingCall {
        std::optional<Answer> answer;
        bool failed = false;
    };
    struct Reader {
        InterfaceSelector selector;
        ReportSink sink;
    };

    std::optional<Answer> Call(MessageType type, std::span<const std::uint8_t> payload)
    {
        PendingCall pending;
        std::uint32_t sequence = 0;
        bool sent = false;
        {
            // Held across reading the descriptor and writing, so that Disconnect cannot close it
            // (and the number be reused) in between.
            std::lock_guard writing(writeMutex_);
            int fd = -1;
            {
                std::lock_guard lock(mutex_);
                if (fd_ < 0)
                    return std::nullopt;
                fd = fd_;
                // 0 is skipped when the counter wraps, because the Hello frame uses sequence 0.
                sequence = nextSequence_++;
                if (sequence == 0)
                    sequence = nextSequence_++;
                // Registered before the frame is sent, so a Result that arrives before the wait
                // starts is still recorded.
                pending_[sequence] = &pending;
            }
            sent = WriteAll(fd, emu::EncodeFrame(type, sequence, payload));
        }
        std::unique_lock lock(mutex_);
        // A failed send skips the wait; the entry is still erased and no answer is returned.
        if (sent)
            changed_.wait_for(lock, kCallTimeout, [&] { return pending.answer || pending.failed; });
        pending_.erase(sequence);
        // An answer that arrived before a disconnect marked the call failed is still returned.
        return pending.answer;
    }

    void KeepConnected()
    {
        bool firstAttempt = true;
        while (!stopping_) {
            // While connecting, fd_ stays -1, so calls made meanwhile return no answer at once.
            int fd = ConnectUnixSocket(socketPath_);
            if (fd >= 0 && WriteAll(fd, emu::EncodeFrame(MessageType::Hello, 0, HelloPayload()))) {
                {
                    std::lock_guard lock(mutex_);
                    fd_ = fd;
                }
                // Blocks until the socket closes, the stream breaks or Stop wakes the pipe; a
                // reconnect follows.
                ReadUntilClosed(fd);
                Disconnect(fd);
            } else {
                CloseQuietly(fd);
            }
            // Marked once the first attempt ends, connected or not, so Start does not sit out its
            // full wait when that attempt fails.
            if (firstAttempt) {
                firstAttempt = false;
                MarkFirstContact();
            }
            WaitForWake(kReconnectPause);
        }
    }

    static std::vector<std::uint8_t> HelloPayload()
    {
        std::vector<std::uint8_t> payload;
        emu::PutU32(payload, emu::kProtocolVersion);
        emu::PutU32(payload, static_cast<std::uint32_t>(emu::Role::Device));
        return payload;
    }

    void ReadUntilClosed(int fd)
    {
        emu::FrameReader frames;
        std::uint8_t chunk[4096];
        while (!stopping_) {
            pollfd waiters[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
            // Waits on the socket and the wake pipe together; an interrupted poll just polls
            // again.
            if (::poll(waiters, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Any event on the wake pipe means Stop, so the thread leaves without reading the
            // socket.
            if (waiters[1].revents != 0)
                return;
            const ssize_t count = ::read(fd, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            // End of stream (0) or a read error ends the connection.
            if (count <= 0)
                return;
            // A frame may span reads; FrameReader keeps the partial tail until the rest arrives.
            frames.Append({chunk, static_cast<std::size_t>(count)});
            bool broken = false;
            while (auto frame = frames.Next(broken))
                Handle(*frame);
            // A broken stream ends the connection, and KeepConnected then makes a new one.
            if (broken)
                return;
        }
    }

    void Handle(const emu::FrameReader::Frame& frame)
    {
        switch (frame.type) {
        case MessageType::Result: {
            // Too short to hold the 4-byte result value, so it is ignored and the caller times
            // out.
            if (frame.payload.size() < 4)
                return;
            std::lock_guard lock(mutex_);
            auto found = pending_.find(frame.sequence);
            // No waiting call has this sequence, for example one that already timed out, so the
            // result is dropped.
            if (found == pending_.end())
                return;
            found->second->answer = Answer{
                static_cast<int>(emu::GetU32(frame.payload.data())), {frame.payload.begin() + 4, frame.payload.end()}};
            // notify_all, since several calls may wait on changed_ and each checks its own
            // PendingCall.
            changed_.notify_all();
            return;
        }
        case MessageType::Interfaces: {
            auto decoded = emu::DecodeInterfaces(frame.payload);
            if (!decoded)
                return;
            // Only the four ids are copied from the announcement; the last field is left empty.
            std::vector<InterfaceInfo> interfaces;
            for (const emu::InterfaceInfo& info : *decoded)
                interfaces.push_back({info.vendorId, info.productId, info.usagePage, info.usage, {}});
            PublishInterfaces(std::move(interfaces));
            // An announcement also ends Start's wait for first contact.
            MarkFirstContact();
            return;
        }
        case MessageType::Input: {
            if (frame.payload.size() < 4)
                return;
            // The first 4 payload bytes are usage page and usage, and the report follows them.
            const std::uint16_t usagePage = emu::GetU16(frame.payload.data());
            const std::uint16_t usage = emu::GetU16(frame.payload.data() + 2);
            const std::span<const std::uint8_t> report(frame.payload.data() + 4, frame.payload.size() - 4);
            Deliver(usagePage, usage, report);
            return;
        }
        default:
            return;
        }
    }

    void Deliver(std::uint16_t usagePage, std::uint16_t usage, std::span<const std::uint8_t> report)
    {
        std::optional<InterfaceInfo> source;
        {
            std::lock_guard lock(mutex_);
            // The loop does not stop at a match, so among duplicates the last matching interface
            // is the source.
            for (const InterfaceInfo& info : interfaces_)
                if (info.usagePage == usagePage && info.usage == usage)
                    source = info;
        }
        // Input for an interface that was never announced is dropped.
        if (!source)
            return;
        // Sinks run on the connection thread, under readersMutex_, so a reader cannot be removed
        // during a call to its sink.
        std::lock_guard lock(readersMutex_);
        for (const auto& [id, reader] : readers_)
            if (Matches(reader.selector, *source))
                reader.sink(report);
    }

    void PublishInterfaces(std::vector<InterfaceInfo> interfaces)
    {
        {
            std::lock_guard lock(mutex_);
            // An unchanged list is not passed on, so the listener hears only real changes.
            if (interfaces == interfaces_)
                return;
            interfaces_ = interfaces;
        }
        // Called outside mutex_, so a listener that calls back into this backend does not wait on
        // it.
        listener_->OnInterfacesChanged(interfaces);
    }

    void Disconnect(int fd)
    {
        {
            std::lock_guard lock(mutex_);
            fd_ = -1;
            // Each waiting call is failed and woken now instead of running into its timeout.
            for (auto& [sequence, pending] : pending_)
                pending->failed = true;
            changed_.notify_all();
        }
        {
            // A writer may still hold the descriptor: close it only once no one writes.
            std::lock_guard lock(writeMutex_);
            CloseQuietly(fd);
        }
        // To the listener, an empty list reads as every interface unplugged.
        PublishInterfaces({});
    }

    void MarkFirstContact()
    {
        std::lock_guard lock(mutex_);
        firstContactDone_ = true;
        changed_.notify_all();
    }

    void WaitForWake(std::chrono::milliseconds pause)
    {
        // Returns after the pause, or as soon as the wake pipe is readable.
        pollfd waiter{wakePipe_[0], POLLIN, 0};
        ::poll(&waiter, 1, static_cast<int>(pause.count()));
    }

    const std::string socketPath_;
    BackendListener* listener_ = nullptr;
    std::atomic<bool> stopping_{false};
    int wakePipe_[2] = {-1, -1};
    std::thread connection_;

    std::mutex writeMutex_;  // one frame at a time on the socket
    std::mutex mutex_;       // everything below
    std::condition_variable changed_;
    // -1 while there is no connection.
    int fd_ = -1;
    bool firstContactDone_ = false;
    std::uint32_t nextSequence_ = 1;
    // Calls waiting for a Result, keyed by their sequence.
    std::map<std::uint32_t, PendingCall*> pending_;
    std::vector<InterfaceInfo> interfaces_;

    std::mutex readersMutex_;
    std::map<std::uint64_t, Reader> readers_;
    std::uint64_t nextReaderId_ = 1;

    friend class EmulatorReader;
};

// Holds nothing of its own. Destroying it removes its sink, so the backend must outlive it.
class EmulatorReader final : public InputReader {
public:
    EmulatorReader(EmulatorBackend& backend, std::uint64_t id)
        : backend_(backend)
        , id_(id)
    {
    }
    ~EmulatorReader() override { backend_.RemoveReader(id_); }

private:
    EmulatorBackend& backend_;
    const std::uint64_t id_;
};

std::unique_ptr<InputReader> EmulatorBackend::OpenReader(const InterfaceSelector& selector, ReportSink sink)
{
    std::lock_guard lock(readersMutex_);
    // Ids only increase, so an old reader's removal can never take out a newer reader.
    const std::uint64_t id = nextReaderId_++;
    readers_.emplace(id, Reader{selector, std::move(sink)});
    return std::make_unique<EmulatorReader>(*this, id);
}

}  // namespace

std::unique_ptr<Backend> MakeEmulatorBackend(std::string socketPath)
{
    return std::make_unique<EmulatorBackend>(std::move(socketPath));
}

}  // namespace tolvex
