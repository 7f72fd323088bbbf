/*
 * Binds libTolvex.so's exports to function pointers and keeps a record of notifications for tests.
 * Load opens the library and resolves each export by name, collecting the names that failed.
 * Complete checks that the required exports are present. NotificationRecorder keeps one static
 * list under a mutex: Callback appends to it and wakes waiters, WaitFor scans it and sleeps on the
 * condition variable until a match or the deadline, and Snapshot and Clear read or empty it.
 */
#include "tolvex_library.h"

#include <dlfcn.h>

#include "emulator_process.h"

namespace tavrin::testing {

// These are static so the static Callback can reach them without an object. Every test in the
// process therefore shares one record and must Clear it first.
std::mutex NotificationRecorder::mutex_;
std::condition_variable NotificationRecorder::changed_;
std::vector<RecordedNotification> NotificationRecorder::recorded_;

namespace {

template<typename Function>
void Bind(void* handle, const char* name, Function& target, std::vector<std::string>* missing)
{
    // A symbol that does not resolve leaves `target` null and adds its name to `missing` when a
    // list was given.
    target = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!target && missing)
        missing->push_back(name);
}

}  // namespace

TolvexLibrary TolvexLibrary::Load(std::vector<std::string>* missing)
{
    TolvexLibrary library;
    const std::string path = BinaryFolder() + "/libTolvex.so";
    // RTLD_NOW resolves every symbol at load time, so an unresolvable dependency fails here rather
    // than at a first call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    library.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        if (missing)
            missing->push_back(path);
        // The handle is null and every pointer stays null, so Complete() reports false.
        return library;
    }
    Bind(library.handle, "Debug", library.Debug, missing);
    Bind(library.handle, "Init", library.Init, missing);
    Bind(library.handle, "End", library.End, missing);
    Bind(library.handle, "RequestGetDeviceCount", library.RequestGetDeviceCount, missing);
    Bind(library.handle, "DeleteRequestFromUnitId", library.DeleteRequestFromUnitId, missing);
    Bind(library.handle, "DeleteRequestFromHandle", library.DeleteRequestFromHandle, missing);
    Bind(library.handle, "RequestWrite", library.RequestWrite, missing);
    Bind(library.handle, "RequestWriteOne", library.RequestWriteOne, missing);
    Bind(library.handle, "RequestStatusWrite", library.RequestStatusWrite, missing);
    Bind(library.handle, "RequestStatusGet", library.RequestStatusGet, missing);
    Bind(library.handle, "RequestAsyncRead", library.RequestAsyncRead, missing);
    Bind(library.handle, "RequestStatusSetFeature", library.RequestStatusSetFeature, missing);
    // A null list is passed, so an older library's lack of this export is not reported as missing.
    Bind(library.handle, "RequestAsyncReadDirect", library.RequestAsyncReadDirect, nullptr);
    return library;
}

bool TolvexLibrary::Complete() const
{
    return handle && Debug && Init && End && RequestGetDeviceCount && DeleteRequestFromUnitId && DeleteRequestFromHandle
        && RequestWrite && RequestWriteOne && RequestStatusWrite && RequestStatusGet && RequestAsyncRead
        && RequestStatusSetFeature;
}

int NotificationRecorder::Callback(const TolvexNotification* notification)
{
    RecordedNotification record;
    record.kind = notification->kind;
    record.thread = std::this_thread::get_id();
    // A notification without a request keeps tag and length at zero and records no bytes.
    if (const TolvexRequestRecord* request = notification->request) {
        record.tag = request->tag;
        record.length = request->length;
        const TolvexBufferRecord* buffer = request->buffer;
        // The received bytes are copied into the record so that it stays valid after the callback
        // returns.
        if (notification->kind == TOLVEX_NOTIFY_DATA && buffer && buffer->received)
            record.bytes.assign(buffer->received, buffer->received + buffer->receivedLength);
    }
    {
        std::lock_guard lock(mutex_);
        recorded_.push_back(std::move(record));
    }
    // Waking after releasing the lock spares woken waiters from blocking straight away on the
    // mutex.
    changed_.notify_all();
    return 1;
}

void NotificationRecorder::Clear()
{
    std::lock_guard lock(mutex_);
    recorded_.clear();
}

bool NotificationRecorder::WaitFor(const std::function<bool(const RecordedNotification&)>& match,
    RecordedNotification* found, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // `seen` survives across waits, so each entry is tested once and only newly appended entries
    // are scanned after a wake.
    for (std::size_t seen = 0;;) {
        for (; seen < recorded_.size(); ++seen) {
            if (match(recorded_[seen])) {
                if (found)
                    *found = recorded_[seen];
                return true;
            }
        }
        // Gives up only when the deadline has passed and nothing new arrived; a timeout that raced
        // with a new entry still gets one more scan. Spurious wakes simply loop.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && seen == recorded_.size())
            return false;
    }
}

std::vector<RecordedNotification> NotificationRecorder::Snapshot()
{
    std::lock_guard lock(mutex_);
    return recorded_;
}

}  // namespace tavrin::testing
