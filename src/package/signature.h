#pragma once
// The embedded code signature of the package file: who signed it, and whether the system trusts
// the signature. crypt32 and wintrust are loaded at run time from the system directory.
#include <string>

#include "log/api_error.h"

// The program name every genuine package carries in its signature, compared case-sensitively.
extern const wchar_t expected_program_name[];
// Accepted subject common names of the signing certificate (compared ignoring case) and the
// required subject country.
extern const wchar_t* const accepted_signer_names[3];
extern const wchar_t required_signer_country[];

// The identity of the first signer of the file's embedded PKCS #7 signature: its program name,
// and the common name and country of its certificate. Each step reports under its own "$"
// name ($304, $305, $306, $104, $302, $303, $105, $406, $407, $106, $107, or $malloc).
[[nodiscard]] bool check_signer(const std::wstring& path, api_error_cb* cb = nullptr);

// The system's verdict on the signature (WinVerifyTrust, no revocation checks, no network
// retrieval). Any result other than 0 is reported as "$208" with that result as code.
[[nodiscard]] bool verify_trust(const std::wstring& path, api_error_cb* cb = nullptr);

// True when the two texts are equal with the ASCII letters compared ignoring case. Every accepted
// name is ASCII; folding only A-Z keeps other scripts (or the locale) from matching by accident.
bool equal_ignoring_ascii_case(const wchar_t* a, const wchar_t* b);
