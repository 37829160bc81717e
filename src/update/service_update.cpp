/*
 * Reads the registered service's command line, corrects it, and writes it back through the service
 * control manager when the correction changed it.
 */
#include "update/service_update.h"

#include <windows.h>

#include "platform/handles.h"
#include "platform/service.h"
#include "update/service_command.h"

bool correct_service_registration(const wchar_t* service_name, std::wstring& corrected)
{
    service_config config;
    if (!service_registered(service_name) || !query_service_config(service_name, config))
        return false;
    const wchar_t* command = config->lpBinaryPathName;
    // A configuration without a binary path is corrected as an empty command, which comes back as
    // just " --service".
    const service_command_fix fix = correct_service_command(command ? command : L"");
    if (!fix.changed)
        return false;
    unique_sc_handle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    unique_sc_handle service(manager ? OpenServiceW(manager.get(), service_name, SERVICE_CHANGE_CONFIG) : nullptr);
    if (service)
        (void)ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                   fix.command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Reached even when the manager or service could not be opened.
    corrected = fix.command;
    return true;
}
