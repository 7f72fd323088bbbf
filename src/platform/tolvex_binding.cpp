/*
 * Loads the library from a folder with dlopen, looks up its exports by name into an Exports table,
 * calls its init with 0, and wraps the table in a DeviceService whose overrides forward each call
 * to the matching pointer. BindTolvexLibrary reports the outcome in `result`. In `detail` it gives
 * the library's path, or the name of the first missing export when one is missing. Every export is
 * required except RequestAsyncReadDirect.
 */
#include "platform/tolvex_binding.h"

#include <dlfcn.h>

namespace tavrin::platform {
namespace {

// Each pointer's type comes from the declared function with decltype, so a changed signature in
// the header changes the pointer type with it.
struct Exports {
    decltype(&::Debug) debug = nullptr;
    decltype(&::Init) init = nullptr;
    decltype(&::End) end = nullptr;
    decltype(&::RequestGetDeviceCount) requestGetDeviceCount = nullptr;
    decltype(&::DeleteRequestFromUnitId) deleteRequestFromUnitId = nullptr;
    decltype(&::DeleteRequestFromHandle) deleteRequestFromHandle = nullptr;
    decltype(&::RequestWrite) requestWrite = nullptr;
    decltype(&::RequestWriteOne) requestWriteOne = nullptr;
    decltype(&::RequestStatusWrite) requestStatusWrite = nullptr;
    decltype(&::RequestStatusGet) requestStatusGet = nullptr;
    decltype(&::RequestAsyncRead) requestAsyncRead = nullptr;
    decltype(&::RequestStatusSetFeature) requestStatusSetFeature = nullptr;
    decltype(&::RequestAsyncReadDirect) requestAsyncReadDirect = nullptr;  // not in every library
};

class LoadedTolvexService final : public device::DeviceService {
public:
    // The service holds a copy of the table; its pointers are usable only while the library stays
    // loaded.
    explicit LoadedTolvexService(const Exports& exports)
        : exports_(exports)
    {
    }

    int Init(int flags) override { return exports_.init(flags); }
    int End() override { return exports_.end(); }
    int RequestGetDeviceCount(const InterfaceSelector* selector, TolvexCallback callback, std::uint32_t tag,
        std::uint32_t key, std::uint32_t* handleOut) override
    {
        return exports_.requestGetDeviceCount(selector, callback, tag, key, handleOut);
    }
    int DeleteRequestFromUnitId(std::uint32_t handle) override { return exports_.deleteRequestFromUnitId(handle); }
    int RequestWriteOne(const InterfaceSelector* selector, TolvexCallback callback, std::uint32_t tag,
        const std::uint8_t* data, std::uint32_t length, std::uint32_t key, std::uint32_t* handleOut) override
    {
        return exports_.requestWriteOne(selector, callback, tag, data, length, key, handleOut);
    }
    int RequestStatusWrite(const InterfaceSelector* selector, TolvexCallback callback, std::uint32_t tag,
        const std::uint8_t* data, std::uint32_t length, std::uint32_t key, std::uint32_t* handleOut) override
    {
        return exports_.requestStatusWrite(selector, callback, tag, data, length, key, handleOut);
    }
    int RequestAsyncRead(const InterfaceSelector* selector, TolvexCallback callback, std::uint32_t tag,
        std::uint32_t key, std::uint32_t* handleOut) override
    {
        return exports_.requestAsyncRead(selector, callback, tag, key, handleOut);
    }
    int RequestAsyncReadDirect(const InterfaceSelector* selector, TolvexCallback callback, std::uint32_t tag,
        std::uint32_t key, std::uint32_t* handleOut) override
    {
        // A library without the direct export gets the plain asynchronous read with the same
        // arguments.
        if (!exports_.requestAsyncReadDirect)
            return exports_.requestAsyncRead(selector, callback, tag, key, handleOut);
        return exports_.requestAsyncReadDirect(selector, callback, tag, key, handleOut);
    }

private:
    Exports exports_;
};

// Casts the dlsym result to the pointer type. Only the first name not found is recorded; later
// failures leave `missing` as it is.
template<typename Function> bool Resolve(void* library, const char* name, Function& target, std::string& missing)
{
    target = reinterpret_cast<Function>(::dlsym(library, name));
    if (!target && missing.empty())
        missing = name;
    return target != nullptr;
}

}  // namespace

TolvexBinding BindTolvexLibrary(const std::string& folder)
{
    TolvexBinding binding;
    // `detail` keeps the full path when the load fails or init fails.
    binding.detail = folder + "/" + kTolvexLibraryName;
    // RTLD_NOW resolves every undefined symbol at load time, so a library with missing
    // dependencies fails here rather than at its first call; RTLD_LOCAL keeps its symbols from
    // serving libraries loaded later.
    void* library = ::dlopen(binding.detail.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        binding.result = BindResult::MissingLibrary;
        return binding;
    }
    Exports exports;
    std::string missing;
    // Using &= instead of && makes every lookup run, so `missing` holds the first absent name in
    // this order, not just whether one failed.
    bool complete = Resolve(library, "Debug", exports.debug, missing);
    complete &= Resolve(library, "Init", exports.init, missing);
    complete &= Resolve(library, "End", exports.end, missing);
    complete &= Resolve(library, "RequestGetDeviceCount", exports.requestGetDeviceCount, missing);
    complete &= Resolve(library, "DeleteRequestFromUnitId", exports.deleteRequestFromUnitId, missing);
    complete &= Resolve(library, "DeleteRequestFromHandle", exports.deleteRequestFromHandle, missing);
    complete &= Resolve(library, "RequestWrite", exports.requestWrite, missing);
    complete &= Resolve(library, "RequestWriteOne", exports.requestWriteOne, missing);
    complete &= Resolve(library, "RequestStatusWrite", exports.requestStatusWrite, missing);
    complete &= Resolve(library, "RequestStatusGet", exports.requestStatusGet, missing);
    complete &= Resolve(library, "RequestAsyncRead", exports.requestAsyncRead, missing);
    complete &= Resolve(library, "RequestStatusSetFeature", exports.requestStatusSetFeature, missing);
    // Optional: a library without it delivers replies through the registration's own thread.
    exports.requestAsyncReadDirect
        = reinterpret_cast<decltype(exports.requestAsyncReadDirect)>(::dlsym(library, "RequestAsyncReadDirect"));
    if (!complete) {
        ::dlclose(library);
        binding.result = BindResult::MissingExport;
        binding.detail = missing;
        return binding;
    }
    // Init must return a positive value; zero or less counts as failure.
    if (exports.init(0) <= 0) {
        binding.result = BindResult::InitFailed;
        return binding;
    }
    binding.result = BindResult::Bound;
    // The service takes its own copy of the resolved table.
    binding.service = std::make_unique<LoadedTolvexService>(exports);
    return binding;
}

}  // namespace tavrin::platform
