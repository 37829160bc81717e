#include "package/validate_package.h"

#include <windows.h>

#include "log/utf8.h"
#include "package/archive_reader.h"
#include "package/package_digest.h"
#include "package/signature.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/long_path.h"

namespace {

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

// The step that failed, or passed. The file is held from before the signature check on.
validation_step run_checks(const package_validation& v, validation_reporter& reporter, unique_hfile& held)
{
    if (!is_file(v.path, &reporter))
        return validation_step::package_not_found;
    if (!hold_package(v.path, held, &reporter))
        return validation_step::signature_unverified;
    v.log.write(3, "Validating package...\n");
    v.log.write(3, "  %s\n", to_utf8(v.path).c_str());
    if (!check_signer(v.path, v.signer, &reporter) || !verify_trust(v.path, &reporter))
        return validation_step::signature_unverified;
    v.log.write(3, "Loading file index...\n");
    if (!load_file_index(v.path, v.files, &reporter))
        return validation_step::package_corrupted;
    return validation_step::passed;
}

}  // namespace

bool validate_package(const package_validation& v, validation_outcome& outcome)
{
    outcome = validation_outcome{};
    validation_reporter reporter(v.errors);
    // Held until the digest has been taken too, so that it describes the file that was checked.
    unique_hfile held;
    outcome.failed = run_checks(v, reporter, held);
    if (outcome.failed == validation_step::passed)
        return true;
    outcome.failure = reporter.last();
    // A folder or a missing file has no digest.
    if (outcome.failed != validation_step::package_not_found)
        outcome.digest = package_digest_text(v.path);
    return false;
}
