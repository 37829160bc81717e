#pragma once
// The text a user sees when the package fails validation: the string-table message of the step
// that failed, with the failure ("%f") and the file's digest ("%h") filled in.
#include <string>

#include "log/api_error.h"
#include "package/validate_package.h"
#include "platform/windows_class.h"

class setup_context2;

// Validates the context's package against the product's signer, into the context's file index,
// through its logger and failure logger. On failure message receives the text to show.
[[nodiscard]] bool validate_package(setup_context2& ctx, std::wstring& message);

// The message for a failed validation (empty for one that passed).
std::wstring validation_message(const validation_outcome& outcome, windows_class_id system_class);

// The text that replaces "%f": "<name>() failed with 0x<code>" (eight lower-case hex digits), or
// the note on missing SHA-2 support when Windows Server 2003 (which verifies SHA-2 certificate
// signatures only with an update) rejected the signature with TRUST_E_CERT_SIGNATURE in "$208".
std::wstring validation_failure_text(const api_error& last, windows_class_id system_class);

// Replaces every "%f" with failure and every "%h" with digest, in one pass over text: nothing
// inserted is looked at again.
std::wstring fill_validation_message(const std::wstring& text, const std::wstring& failure,
                                     const std::wstring& digest);
