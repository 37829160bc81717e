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
bool running_under_wow64();

// A running instance of the application stand-in: its process and the path it was started from.
struct app_instance {
    DWORD process_id = 0;
    std::wstring path;
};

// The instances running now (each has one message-only window of the class "Valmox2.StandIn",
// titled with its executable's path).
std::vector<app_instance> app_instances();
// Closes every running instance as a user would end it, and waits for each to end.
void close_app_instances();

// Removes an installation as an uninstaller would, from its undo record ("uninstall.dat"): keys,
// files, then folders deepest first (after closing running instances of the application); also what the stand-in application wrote beside itself and
// the keys an installation creates around its own. Harmless when nothing is installed.
void remove_installation(const install_layout& layout);
// Both of them.
void remove_installations();
