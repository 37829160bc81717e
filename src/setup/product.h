#pragma once
// Who this setup program installs: every name the product is known by on the system, in one
// place. Lower layers never name the product; they receive what they need as parameters.
#include <cstddef>

#include "package/signature.h"
#include "res/resource.h"

namespace product {

// The application's name: its folder under the program-files folder and the profile, the Start
// Menu group, the shortcut's description.
inline constexpr wchar_t app_name[] = L"Valmox 2";
inline constexpr wchar_t app_folder_name[] = L"Valmox 2";
// The title of every window and message box of the setup program.
inline constexpr wchar_t setup_title[] = L"Valmox 2 Setup";
// Icon group of the application icon in the setup program's resources.
constexpr int app_icon_id = IDI_APP;

// The installed application's service.
inline constexpr wchar_t service_name[] = L"valmox2";

// Beta builds are named "Valmox 2 (Beta release <minor>)" in the list of installed programs.
inline constexpr wchar_t beta_display_prefix[] = L"Valmox 2 (Beta release";
// Betas before this one kept the service's configuration elsewhere: an update cannot move it.
constexpr unsigned first_movable_service_beta = 60;
// The undo record in the program folder.
inline constexpr wchar_t undo_record_name[] = L"uninstall.dat";

// The uninstall registration, under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
inline constexpr wchar_t uninstall_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Valmox2";
inline constexpr wchar_t publisher[] = L"Norvane SA";
// The application's own key, under the same root; the install records the licence acceptance.
inline constexpr wchar_t settings_key[] = L"Software\\Norvane\\Valmox2";
// The application executable, its package entries' base name, and the shortcut's file name.
inline constexpr wchar_t app_exe_name[] = L"valmox2.exe";
inline constexpr wchar_t shortcut_name[] = L"Valmox 2.lnk";

// The signature every genuine package carries.
inline constexpr wchar_t signature_program_name[] = L"Valmox 2 Setup";
inline constexpr const wchar_t* signer_names[] = {L"Delmarch SA", L"Norvane SA", L"Norvane"};
inline constexpr wchar_t signer_country[] = L"CH";

constexpr signer_identity signer{signature_program_name, signer_names, sizeof signer_names / sizeof signer_names[0],
                                 signer_country};

}  // namespace product
