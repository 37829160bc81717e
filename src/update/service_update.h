#pragma once
// The registration of the application's service after an update.
#include <string>

// When the service is registered and its configuration can be read, brings its command line into
// the form correct_service_command gives (service_command.h) and stores it through the service
// manager. True when a changed command line was handed to the service manager (in corrected);
// whether the manager took it is not checked. A service that is not there, or cannot be read or
// changed, is no failure of the update. Nothing is reported.
bool correct_service_registration(const wchar_t* service_name, std::wstring& corrected);
