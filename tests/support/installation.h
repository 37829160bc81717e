#pragma once
// Where the setup installs on this machine, and how tests take an installation away again: whole
// runs install for real into the test prefix, and every test leaves the machine as it found it.
#include <windows.h>

#include <string>
#include <vector>

// The paths of one installation: for everyone (program files, all users' Start Menu, HKLM) or
// for the current user (the profile's "Program Files", the user's Start Menu, HKCU).
struct install_layout {
    bool for_everyone = false;
    std::wstring dir;    // with its backslash
    std::wstring group;  // the Start Menu group, with its backslash
    HKEY root = nullptr;
};

install_layout layout_of(bool for_everyone);

// The registry view of the installation's keys: the 64-bit one under WOW64.
REGSAM install_view();
// Whether the key is there, in the setup's view.
bool key_exists(HKEY root, const std::wstring& key);
bool running_under_wow64();

// A running instance of the application stand-in: its process and the path it was started from.
struct app_instance {
    DWORD process_id = 0;
    std::wstring path;
};

// The instances running now (each has one message-only window of the class "Valmox2.StandIn",
// titled with its executable's path).
std::vector<app_instance> app_instances();
// Closes every running instance as a user would end it, and waits for each to end; also one still
// starting (its window not made yet) and the relaunch waiters, which would start one again. One
// that does not end within half a minute is ended by force.
void close_app_instances();

// Removes an installation as an uninstaller would, from its undo record ("uninstall.dat"): keys,
// files, then folders deepest first (after closing running instances of the application); then
// whatever a failed or ended run left of the product without recording it: the install folder and
// the Start Menu group whole, the registration, the application's key and the file class.
// Harmless when nothing is installed.
void remove_installation(const install_layout& layout);
// Both of them, and first the recorded installation that a registration names in another folder.
// Every whole-run case starts with this, so that no earlier test's leftover turns its
// installation into an update or stands where its folder must go.
void remove_installations();
