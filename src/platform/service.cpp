/*
 * Checks whether a service is registered and reads its configuration. service_registered only
 * looks for a DisplayName string in the service's registry key, while query_service_config asks
 * the service control manager, sizing a buffer with a first call and filling it with a second.
 * service_config owns that buffer, sized in whole uint64_t units, and get returns null until a
 * query has filled it.
 */
#include "platform/service.h"

#include "platform/handles.h"
#include "platform/registry.h"

const QUERY_SERVICE_CONFIGW* service_config::get() const
{
    return block_.empty() ? nullptr : reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(block_.data());
}

QUERY_SERVICE_CONFIGW* service_config::allocate(DWORD size)
{
    // Rounded up to whole units and zeroed. Example: 70 bytes give (70 + 7) / 8 = 9 units, 72
    // bytes.
    block_.assign((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    return reinterpret_cast<QUERY_SERVICE_CONFIGW*>(block_.data());
}

bool service_registered(const std::wstring& name)
{
    std::wstring display_name;
    // A missing key, a missing value or another type all read as not registered; no callback is
    // passed, so nothing is reported.
    return reg_get_string(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\services\\" + name, L"DisplayName",
                          display_name, 0);
}

bool query_service_config(const wchar_t* service_name, service_config& config)
{
    // Reset first, so a failure leaves get() null.
    config.reset();
    unique_sc_handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return false;
    unique_sc_handle service(OpenServiceW(manager.get(), service_name, SERVICE_QUERY_CONFIG));
    if (!service)
        return false;
    DWORD needed = 0;
    // The first call, with no buffer, must fail with ERROR_INSUFFICIENT_BUFFER and a nonzero size;
    // success or any other error ends the query.
    if (QueryServiceConfigW(service.get(), nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0)
        return false;
    // The size answered is for this moment; a record that grew in between fails the second query.
    QUERY_SERVICE_CONFIGW* record = config.allocate(needed);
    if (!QueryServiceConfigW(service.get(), record, needed, &needed)) {
        // Reset, so a half-filled record is never returned.
        config.reset();
        return false;
    }
    return true;
}
