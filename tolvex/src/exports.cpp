// The twelve C exports of libTolvex.so, each a thin call into the process-wide service.
#include <cstdlib>

#include "service.h"

namespace {

// tolvex-emu when TOLVEX_EMULATOR names its socket, the keyboards on hidraw otherwise.
std::unique_ptr<tolvex::Backend> MakeBackendFromEnvironment()
{
    // An unset or empty TOLVEX_EMULATOR selects hidraw.
    const char* socketPath = std::getenv("TOLVEX_EMULATOR");
    if (socketPath && *socketPath)
        return tolvex::MakeEmulatorBackend(socketPath);
    return tolvex::MakeHidrawBackend();
}

// Created on first use; the back end itself is made only when Init runs the factory.
tolvex::Service& TheService()
{
    // Never destroyed: at process exit its threads may still be inside a caller's callback.
    static auto* service = new tolvex::Service(MakeBackendFromEnvironment);
    return *service;
}

}  // namespace

extern "C" {

// Returns the previous debug level.
TOLVEX_EXPORT int Debug(int level)
{
    return TheService().Debug(level);
}

// The flags argument is ignored.
TOLVEX_EXPORT int Init(int /*flags*/)
{
    return TheService().Init();
}

TOLVEX_EXPORT int End(void)
{
    return TheService().End();
}

TOLVEX_EXPORT int RequestGetDeviceCount(
    const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag, uint32_t key, uint32_t* handleOut)
{
    // Calls that never register anything zero handleOut first, so the caller never keeps a stale
    // handle.
    if (handleOut)
        *handleOut = 0;
    // Returns the number of matching interfaces, or 0 when the call is refused.
    return TheService().GetDeviceCount(selector, callback, tag, key);
}

TOLVEX_EXPORT int DeleteRequestFromUnitId(uint32_t handle)
{
    // Takes a handle as returned through handleOut by the Request calls that register.
    return TheService().DeleteByHandle(handle);
}

TOLVEX_EXPORT int DeleteRequestFromHandle(const TolvexRequestRecord* request)
{
    // Finds the registration by the address of the record that its callback receives.
    return TheService().DeleteByRecord(request);
}

TOLVEX_EXPORT int RequestWrite(const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag,
    const uint8_t* data, uint32_t length, uint32_t key, uint32_t* handleOut)
{
    if (handleOut)
        *handleOut = 0;
    return TheService().Write(selector, callback, tag, data, length, key);
}

TOLVEX_EXPORT int RequestWriteOne(const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag,
    const uint8_t* data, uint32_t length, uint32_t key, uint32_t* handleOut)
{
    if (handleOut)
        *handleOut = 0;
    return TheService().WriteOne(selector, callback, tag, data, length, key);
}

TOLVEX_EXPORT int RequestStatusWrite(const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag,
    const uint8_t* data, uint32_t length, uint32_t key, uint32_t* handleOut)
{
    // handleOut is left to the service, which sets it only when a callback gets registered.
    return TheService().StatusWrite(selector, callback, tag, data, length, key, handleOut);
}

TOLVEX_EXPORT int RequestStatusGet(const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag,
    uint8_t* buffer, uint32_t length, uint32_t key, uint32_t* handleOut)
{
    if (handleOut)
        *handleOut = 0;
    return TheService().StatusGet(selector, callback, tag, buffer, length, key);
}

TOLVEX_EXPORT int RequestAsyncRead(
    const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag, uint32_t key, uint32_t* handleOut)
{
    // Reports reach the callback on the registration's own thread.
    return TheService().AsyncRead(selector, callback, tag, key, handleOut);
}

TOLVEX_EXPORT int RequestAsyncReadDirect(
    const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag, uint32_t key, uint32_t* handleOut)
{
    // Reports reach the callback on the reading thread whenever no earlier call is running or
    // waiting.
    return TheService().AsyncRead(selector, callback, tag, key, handleOut, tolvex::Delivery::Direct);
}

TOLVEX_EXPORT int RequestStatusSetFeature(const InterfaceSelector* selector, TolvexCallback callback, uint32_t tag,
    const uint8_t* data, uint32_t length, uint32_t key, uint32_t* handleOut)
{
    if (handleOut)
        *handleOut = 0;
    return TheService().SetFeature(selector, callback, tag, data, length, key);
}

}  // extern "C"
