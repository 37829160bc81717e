#pragma once
// The application configuration template: a ready-made configuration folder copied into the
// application's per-user data folder. The configuration belongs to the user and outlives an
// uninstallation, so nothing of this step enters the undo record.
#include <string>
#include <vector>

class setup_context2;

// Copies the template folder to "<local application data>\Valmox2", after renaming a
// configuration already there to "Valmox2_<system time> (backup)" (kept, never undone). created
// receives the folders made for the destination itself, which the install rollback removes. A
// template folder that does not exist fails with "$IsFolder" before anything is changed.
[[nodiscard]] bool deploy_template(const std::wstring& template_folder, setup_context2& ctx,
                                   std::vector<std::wstring>& created);

// "<destination>_<FILETIME of the time> (backup)".
std::wstring template_backup_name(const std::wstring& destination, unsigned long long filetime);
