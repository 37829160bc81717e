#include "package/validate_package.h"

#include <windows.h>

#include "log/format.h"
#include "log/load_string.h"
#include "log/utf8.h"
#include "package/archive_reader.h"
#include "package/package_digest.h"
#include "package/signature.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"
#include "platform/windows_class.h"
#include "res/resource.h"
#include "setup/setup_context.h"

namespace {

// TRUST_E_CERT_SIGNATURE: what Windows Server 2003 without its SHA-2 update answers for a
// certificate signed with SHA-256.
constexpr unsigned long cert_signature_error = 0x80096004UL;

const wchar_t sha2_note[] =
    L"This system is missing support for SHA2 algorithm.\n"
    L"        See the following KB for details -\n"
    L"        https://support.microsoft.com/kb/968730\n";

// Keeps the failure of this validation apart from reports that other threads (the validation
// window's) make through the same failure logger meanwhile; every report still reaches it.
class validation_reporter final : public api_error_cb {
public:
    explicit validation_reporter(api_error_logger& next) : next_(next) {}
    void on_error(const api_error& record) override
    {
        last_ = record;
        reported_ = true;
        next_.on_error(record);
    }
    api_error last() const { return reported_ ? last_ : next_.last(); }

private:
    api_error_logger& next_;
    api_error last_;
    bool reported_ = false;
};

// Opens the package for reading and denies everyone else writing and deleting while it is held.
// The archive reader's own open (reading, sharing reading and writing) still succeeds: sharing
// is refused only to opens that want an access the holder denies, or that deny one it holds.
bool hold_package(const std::wstring& path, unique_hfile& held, api_error_cb* cb)
{
    held.reset(lp_CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
    if (!held) {
        VX_REPORT(cb, "CreateFile", GetLastError(), path);
        return false;
    }
    return true;
}

bool is_sha2_refusal(const api_error& last, int system_class)
{
    return last.api == "$208" && last.code == cert_signature_error &&
           (system_class == windows_server_2003 || system_class == windows_server_2003_r2);
}

// The message id of the step that failed, or 0 when every step passed. The file is held from
// before the signature check on.
unsigned run_checks(const package_validation& v, validation_reporter& reporter, unique_hfile& held)
{
    if (!is_file(v.path, &reporter))
        return IDS_PACKAGE_NOT_FOUND;
    if (!hold_package(v.path, held, &reporter))
        return IDS_SIGNATURE_UNVERIFIED;
    v.log.write(3, "Validating package...\n");
    v.log.write(3, "  %s\n", to_utf8(v.path).c_str());
    if (!check_signer(v.path, &reporter) || !verify_trust(v.path, &reporter))
        return IDS_SIGNATURE_UNVERIFIED;
    v.log.write(3, "Loading file index...\n");
    if (!load_file_index(v.path, v.files, &reporter))
        return IDS_PACKAGE_CORRUPTED;
    return 0;
}

}  // namespace

std::wstring validation_failure_text(const api_error& last, int system_class)
{
    if (is_sha2_refusal(last, system_class))
        return sha2_note;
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
        if (text[i] == L'%' && i + 1 < text.size() && (text[i + 1] == L'f' || text[i + 1] == L'h')) {
            out += text[i + 1] == L'f' ? failure : digest;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool validate_package(const package_validation& v, std::wstring& message)
{
    message.clear();
    validation_reporter reporter(v.errors);
    // Held until the digest has been taken too, so that it describes the file that was checked.
    unique_hfile held;
    const unsigned id = run_checks(v, reporter, held);
    if (id == 0)
        return true;

    const std::wstring text = load_string(id);
    // Message 110 shows neither; a folder or a missing file has no digest anyway.
    const bool wants_digest = text.find(L"%h") != std::wstring::npos;
    const std::wstring digest = wants_digest ? package_digest_text(v.path) : std::wstring();
    message = fill_validation_message(text, validation_failure_text(reporter.last(), windows_class()), digest);
    return false;
}

bool validate_package(setup_context2& ctx, std::wstring& message)
{
    return validate_package(package_validation{ctx.package_path, ctx.files, ctx.log(), ctx.errors()}, message);
}
