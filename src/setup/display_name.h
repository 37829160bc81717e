#pragma once
// How an installed release is named in the list of installed programs, from the file version of
// its executable.
#include <string>

#include "platform/version_number.h"

struct release_names {
    std::wstring display_name;  // "Valmox 2 / Release 81.23", "Valmox 2 (Beta release 60)"
    std::wstring version_text;  // "81.23.0", "0.60.2.5"
};

// A major part of 0 is a beta build. A release names minor.build.revision, dropping a revision of
// 0 and then a build of 0; the version text of a release leaves the major part out.
release_names names_of_release(const file_version& version);
