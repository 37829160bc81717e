#pragma once
// Proof that the package is genuine and intact before the setup program shows or changes
// anything: an embedded signature by one of the expected signers that the system trusts, and an
// archive that loads. On failure, the text the user sees, with the failed step and a digest of
// the file for support staff.
#include <string>

#include "log/api_error_logger.h"
#include "log/logger.h"
#include "package/file_index.h"

class setup_context2;

// What validation reads and fills; the setup context holds all of it.
struct package_validation {
    const std::wstring& path;
    file_index& files;
    logger& log;
    api_error_logger& errors;
};

// True when the package passed and its file index has been loaded into the context. Otherwise
// false, with the message to show in message. The package file stays open, with writing and
// deleting denied to everyone, from before the signature check until the index has been read,
// so that the archive loaded is the one whose signature was checked. A package that cannot be
// held that way (someone is writing it) fails with message 108 and the "CreateFile" failure.
[[nodiscard]] bool validate_package(setup_context2& ctx, std::wstring& message);
[[nodiscard]] bool validate_package(const package_validation& v, std::wstring& message);

// The text that replaces "%f": "<name>() failed with 0x<code>" (eight lower-case hex digits), or
// the note on missing SHA-2 support when Windows Server 2003 (which verifies SHA-2 certificate
// signatures only with an update) rejected the signature with TRUST_E_CERT_SIGNATURE in "$208".
std::wstring validation_failure_text(const api_error& last, int system_class);

// Replaces every "%f" with failure and every "%h" with digest, in one pass over text: nothing
// inserted is looked at again.
std::wstring fill_validation_message(const std::wstring& text, const std::wstring& failure,
                                     const std::wstring& digest);
