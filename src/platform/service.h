#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The configuration record of a service as the service manager hands it out: the record and the
// strings it points to live in one block owned here.
class service_config {
public:
    service_config() = default;
    service_config(const service_config&) = delete;
    service_config& operator=(const service_config&) = delete;
    service_config(service_config&&) = default;
    service_config& operator=(service_config&&) = default;

    bool empty() const { return block_.empty(); }
    // Null when empty.
    const QUERY_SERVICE_CONFIGW* get() const;
    const QUERY_SERVICE_CONFIGW* operator->() const { return get(); }
    void reset() { block_.clear(); }

    // For the query: a block of the given size, zero-filled.
    QUERY_SERVICE_CONFIGW* allocate(DWORD size);

private:
    // uint64_t units keep the record aligned for its pointers.
    std::vector<uint64_t> block_;
};

// Whether a service of that name is registered (its DisplayName can be read). Nothing is reported.
bool service_registered(const std::wstring& name);
// The configuration of the named service; false, with an empty record, when the service manager,
// the service or its configuration cannot be had. Nothing is reported.
[[nodiscard]] bool query_service_config(const wchar_t* service_name, service_config& config);
