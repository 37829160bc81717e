/*
 * Turns a failed package check into the text shown to the user. validate_package runs the check on
 * the context's package and files; on failure validation_message picks the resource string for the
 * failed step and fills in the failure text and the digest. The failure text is either a fixed
 * note for one known refusal on certain systems or the failing API and its code.
 */
#include "setup/validation_message.h"

#include "log/format.h"
#include "log/load_string.h"
#include "log/utf8.h"
#include "res/resource.h"
#include "setup/product.h"
#include "setup/setup_context.h"

namespace {

// TRUST_E_CERT_SIGNATURE: what Windows Server 2003 without its SHA-2 update answers for a
// certificate signed with SHA-256.
constexpr unsigned long cert_signature_error = 0x80096004UL;

const wchar_t sha2_note[] =
    L"This system is missing support for SHA2 algorithm.\n"
    L"        See the following KB for details -\n"
    L"        https://support.microsoft.com/kb/968730\n";

// The special note is given only when the API tag, the error code and the system class all match.
bool is_sha2_refusal(const api_error& last, windows_class_id system_class)
{
    return last.api == "$208" && last.code == cert_signature_error &&
           (system_class == windows_server_2003 || system_class == windows_server_2003_r2);
}

unsigned message_id(validation_step step)
{
    switch (step) {
    case validation_step::package_not_found: return IDS_PACKAGE_NOT_FOUND;
    case validation_step::signature_unverified: return IDS_SIGNATURE_UNVERIFIED;
    case validation_step::package_corrupted: return IDS_PACKAGE_CORRUPTED;
    // A passed check has no message: 0 makes validation_message return an empty text.
    case validation_step::passed: break;
    }
    return 0;
}

}  // namespace

std::wstring validation_failure_text(const api_error& last, windows_class_id system_class)
{
    if (is_sha2_refusal(last, system_class))
        return sha2_note;
    // For example api "ReadFile" with code 5 gives "ReadFile() failed with 0x00000005".
    const std::string text = format("%s() failed with 0x%08lx", last.api.c_str(), last.code);
    std::wstring wide;
    if (!from_utf8(text, wide))
        wide.assign(text.begin(), text.end());
    return wide;
}

std::wstring fill_validation_message(const std::wstring& text, const std::wstring& failure,
                                     const std::wstring& digest)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "%f" and "%h" are replaced; any other "%" and a "%" at the very end are copied as
        // they are. "Error: %f" with failure "X" becomes "Error: X".
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L'f' || text[i + 1] == L'h')) {
            out += text[i + 1] == L'f' ? failure : digest;
            // Skips the letter that followed the "%".
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring validation_message(const validation_outcome& outcome, windows_class_id system_class)
{
    const unsigned id = message_id(outcome.failed);
    if (id == 0)
        return std::wstring();
    return fill_validation_message(load_string(id), validation_failure_text(outcome.failure, system_class),
                                   outcome.digest);
}

bool validate_package(setup_context2& ctx, std::wstring& message)
{
    message.clear();
    validation_outcome outcome;
    // The context's package path, file index, logger and error logger go into one
    // package_validation for the check.
    if (validate_package(package_validation{ctx.package_path, ctx.files, ctx.log(), ctx.errors(), product::signer},
                         outcome))
        return true;
    // The message is built only on failure; on success it stays empty.
    message = validation_message(outcome, windows_class());
    return false;
}
