#pragma once
// The embedded code signature of the package file: who signed it, and whether the system trusts
// the signature. crypt32 and wintrust are loaded at run time from the 32-bit system folder: a
// missing library is reported as "LoadLibrary", a missing entry point as "$GetProcAddress".
#include <cstddef>
#include <string>

#include "log/api_error.h"

// Who must have signed a genuine package: the program name its signature carries (compared
// case-sensitively), the accepted subject common names of the signing certificate (compared
// ignoring case) and the required subject country.
struct signer_identity {
    const wchar_t* program_name;
    const wchar_t* const* accepted_names;
    size_t accepted_name_count;
    const wchar_t* country;
};

// The identity of the first signer of the file's embedded PKCS #7 signature: its program name,
// and the common name and country of its certificate. Each step reports under its own "$"
// name ($304, $305, $306, $104, $302, $303, $105, $406, $407, $106, $107, or $malloc).
[[nodiscard]] bool check_signer(const std::wstring& path, const signer_identity& expected, api_error_cb* cb = nullptr);

// The system's verdict on the signature (WinVerifyTrust, no revocation checks, no network
// retrieval). Any result other than 0 is reported as "$208" with that result as code.
[[nodiscard]] bool verify_trust(const std::wstring& path, api_error_cb* cb = nullptr);

// True when the two texts are equal with the ASCII letters compared ignoring case. Every accepted
// name is ASCII; folding only A-Z keeps other scripts (or the locale) from matching by accident.
bool equal_ignoring_ascii_case(const wchar_t* a, const wchar_t* b);
