#pragma once
#include <map>
#include <string>

// The package variants made from the setup program by the build-machine tools
// (tools/make-test-packages.sh), beside the test programs' folder.
std::wstring test_packages_folder();

// File name -> MD5 of the package in upper case, as md5sum printed it on the build machine, so
// that the setup's own digest is held against an independent one.
const std::map<std::string, std::string>& build_machine_digests();
