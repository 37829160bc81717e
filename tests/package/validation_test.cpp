// Package validation on real signed packages under Wine: the signer checks, the system's trust
// verdict, the archive behind the signature, the messages with their digests, and the hold on the
// package file while it is being checked.
#include <gtest/gtest.h>

#include <cctype>

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "log/api_error_logger.h"
#include "log/load_string.h"
#include "log/utf8.h"
#include "package/archive_reader.h"
#include "package/package_digest.h"
#include "package/signature.h"
#include "package/validate_package.h"
#include "platform/windows_class.h"
#include "res/resource.h"
#include "setup/product.h"
#include "setup/validation_message.h"
#include "support/capture_logger.h"
#include "support/error_collector.h"
#include "support/process_runner.h"
#include "support/test_packages.h"

namespace {

// Widens the narrow name one char to one wchar_t and appends it to the packages folder with no
// separator added, so only ASCII names come out right.
std::wstring package(const char* name)
{
    return test_packages_folder() + std::wstring(name, name + std::char_traits<char>::length(name));
}

// Each char becomes one wchar_t, which is exact only for ASCII text such as the digest hex and the
// failure lines compared below.
std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Each search resumes just past the inserted text, so a replacement that itself contains what is
// not rescanned. what must not be empty.
std::wstring replace_all(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Everything one validate() call leaves behind, so the tests can check the outcome, the shown
// message, the index and the last recorded failure together.
struct validation_run {
    bool ok = false;
    // The facts validate_package reports: which step failed and the package digest; the message is
    // derived from them.
    validation_outcome outcome;
    std::wstring message;  // as the setup shows it
    // The index loaded on success; the tests below show the package file stays held until this is
    // reset.
    file_index files;
    // The last failure the api_error_logger recorded, read even when nothing reached the message.
    api_error last;
};

// With no logger given, a fresh capture_logger is adopted; a given one is shared, so the caller's
// own reference keeps it alive for inspection after the call.
validation_run validate(const std::wstring& path, logger* log = nullptr)
{
    validation_run run;
    // Loggers are counted and destroyed by their last release, never on the stack.
    ref_ptr<logger> sink_ref = log ? ref_ptr<logger>::share(log) : ref_ptr<logger>::adopt(new capture_logger);
    logger& sink = *sink_ref;
    api_error_logger errors;
    errors.set_logger(&sink);
    run.ok = validate_package(package_validation{path, run.files, sink, errors, product::signer}, run.outcome);
    // The message is built from the outcome only after validation ends, so it reflects the final
    // failed step and digest.
    run.message = validation_message(run.outcome, windows_class());
    // Read before detaching, while the api_error_logger still holds the run's failures.
    run.last = errors.last();
    // Detaching before return keeps errors from pointing at a logger that sink_ref may release
    // when it goes.
    errors.set_logger(nullptr);
    return run;
}

// The signer table lists 12 packages and the outcome table adds bad-start-field.exe, so 13 digests
// in all.
TEST(validation, packages_were_built)
{
    // Every package of the tables below, with its digest.
    EXPECT_EQ(build_machine_digests().size(), 13u);
}

TEST(validation, signer_and_trust_of_each_package)
{
    const struct {
        const char* file;
        const char* signer_failure;  // null: check_signer passes
        unsigned long signer_code;
        const char* signer_details;
        unsigned long trust_code;    // 0: verify_trust passes
    } cases[] = {
        {"good.exe", nullptr, 0, "", 0},
        {"delmarch.exe", nullptr, 0, "", 0},
        {"lowercase-cn.exe", nullptr, 0, "", 0},
        // Only the certificate table changed: the signature still holds.
        {"hidden-archive.exe", nullptr, 0, "", 0},
        // Genuine and intact; only its archive lacks the licence text.
        {"no-license.exe", nullptr, 0, "", 0},
        {"changed-byte.exe", nullptr, 0, "", 0x80096010UL},
        {"unsigned.exe", "$304", 0x80092009UL, "", 0x800B0100UL},
        {"other-program-name.exe", "$105", 12345, "Valmox 2 Setup Beta", 0},
        {"lowercase-program-name.exe", "$105", 12345, "valmox 2 setup", 0},
        {"no-program-name.exe", "$104", 12345, "", 0},
        {"other-cn.exe", "$106", 12345, "Tessaro AG", 0},
        {"other-country.exe", "$107", 12345, "DE", 0},
    };
    // check_signer and verify_trust run independently on each file: changed-byte.exe passes the
    // signer check yet fails trust, while other-program-name.exe fails the signer check yet is
    // trusted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        collect_errors signer;
        EXPECT_EQ(check_signer(package(c.file), product::signer, &signer), c.signer_failure == nullptr);
        if (c.signer_failure) {
            // Exactly one record, so indexing the first entry below is valid.
            ASSERT_EQ(signer.records.size(), 1u);
            EXPECT_EQ(signer.records[0].api, c.signer_failure);
            EXPECT_EQ(signer.records[0].code, c.signer_code);
            EXPECT_EQ(signer.records[0].details, c.signer_details);
        } else {
            EXPECT_TRUE(signer.records.empty());
        }
        collect_errors trust;
        // A passing trust check leaves the records unchecked; only failures must produce exactly
        // one "$208" record.
        EXPECT_EQ(verify_trust(package(c.file), &trust), c.trust_code == 0);
        if (c.trust_code != 0) {
            ASSERT_EQ(trust.records.size(), 1u);
            EXPECT_EQ(trust.records[0].api, "$208");
            EXPECT_EQ(trust.records[0].code, c.trust_code);
        }
    }
}

TEST(validation, outcome_message_and_digest_of_each_package)
{
    const struct {
        const char* file;
        // The resource id of the expected message, whose text carries the "%f" and "%h"
        // placeholders.
        unsigned message;     // 0: the package passes
        // Codes appear as eight hex digits here: the signer code 12345 from the table above
        // becomes 0x00003039.
        const char* failure;  // the "%f" text
    } cases[] = {
        {"good.exe", 0, ""},
        {"delmarch.exe", 0, ""},
        {"lowercase-cn.exe", 0, ""},
        {"changed-byte.exe", IDS_SIGNATURE_UNVERIFIED, "$208() failed with 0x80096010"},
        {"unsigned.exe", IDS_SIGNATURE_UNVERIFIED, "$304() failed with 0x80092009"},
        {"other-program-name.exe", IDS_SIGNATURE_UNVERIFIED, "$105() failed with 0x00003039"},
        {"no-program-name.exe", IDS_SIGNATURE_UNVERIFIED, "$104() failed with 0x00003039"},
        {"other-cn.exe", IDS_SIGNATURE_UNVERIFIED, "$106() failed with 0x00003039"},
        {"other-country.exe", IDS_SIGNATURE_UNVERIFIED, "$107() failed with 0x00003039"},
        {"bad-start-field.exe", IDS_PACKAGE_CORRUPTED, "$ArchiveReadIndex() failed with 0x00003039"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring path = package(c.file);
        const validation_run run = validate(path);
        EXPECT_EQ(run.ok, c.message == 0);
        if (c.message == 0) {
            EXPECT_TRUE(run.message.empty());
            // ASSERT so the three indexed entries below exist.
            ASSERT_EQ(run.files.entries.size(), 7u);
            EXPECT_EQ(run.files.entries[0].name, L"license.rtf");
            EXPECT_EQ(run.files.entries[4].name, L"valmox2.exe,32");
            EXPECT_EQ(run.files.entries[6].name, L"uninstall.exe");
            // Passing packages have no message and no digest to compare.
            continue;
        }
        // Digests are keyed by package file name; ASSERT so the dereference below is valid.
        const auto digest = build_machine_digests().find(c.file);
        ASSERT_NE(digest, build_machine_digests().end());
        // The facts the package layer reports, then the message the setup makes of them.
        EXPECT_EQ(run.outcome.failed, c.message == IDS_PACKAGE_CORRUPTED ? validation_step::package_corrupted
                                                                         : validation_step::signature_unverified);
        EXPECT_EQ(run.outcome.digest, widen(digest->second));
        // The expected text is made the same way the setup fills the message: "%f" first, then
        // "%h".
        std::wstring expected = replace_all(load_string(c.message), L"%f", widen(c.failure));
        expected = replace_all(expected, L"%h", widen(digest->second));
        EXPECT_EQ(run.message, expected);
        // A refused signature means the archive was never indexed; the corrupted case is not
        // checked here.
        if (c.message == IDS_SIGNATURE_UNVERIFIED) {
            EXPECT_TRUE(run.files.entries.empty());
        }
    }
}

TEST(validation, archive_hidden_in_the_certificate_table_is_not_used)
{
    // The forger's table still carries a valid signature (see above); what loads must be the
    // signed archive, never the two-entry archive appended inside the table.
    const validation_run run = validate(package("hidden-archive.exe"));
    EXPECT_TRUE(run.ok);
    ASSERT_EQ(run.files.entries.size(), 7u);
    std::string licence;
    // The licence is read through the loaded index, so its content shows which archive was used.
    EXPECT_TRUE(extract_file(run.files, L"license.rtf", licence));
    // rfind at position 0 is a prefix test: the text must start with the RTF header.
    EXPECT_EQ(licence.rfind("{\\rtf1", 0), 0u) << licence;
    EXPECT_EQ(licence.find("Foreign"), std::string::npos) << licence;
}

TEST(validation, steps_are_logged_and_the_index_follows_the_signature)
{
    auto passed = ref_ptr<capture_logger>::adopt(new capture_logger);
    const std::wstring good = package("good.exe");
    EXPECT_TRUE(validate(good, passed.get()).ok);
    // All three lines must appear in this order, with the package path indented between the two
    // steps.
    EXPECT_TRUE(passed->contains("3 Validating package...\n3   " + to_utf8(good) + "\n3 Loading file index...\n"));

    auto refused = ref_ptr<capture_logger>::adopt(new capture_logger);
    EXPECT_FALSE(validate(package("other-cn.exe"), refused.get()).ok);
    EXPECT_TRUE(refused->contains("3 Validating package...\n"));
    EXPECT_TRUE(refused->contains("0 $106() failed with 12345, Tessaro AG\n"));
    // After a signer refusal the index step is never logged, so the index is loaded only once the
    // signature is accepted.
    EXPECT_FALSE(refused->contains("Loading file index"));
}

TEST(validation, a_folder_or_a_missing_path_is_no_package)
{
    scratch_folder scratch(L"vx-validation-110");
    const struct {
        std::wstring path;
        const char* api;
        unsigned long code;
    } cases[] = {
        {scratch.path(), "$IsFile", 12345},
        {scratch.path() + L"missing.exe", "GetFileAttributes", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_utf8(c.path));
        auto log = ref_ptr<capture_logger>::adopt(new capture_logger);
        validation_run run = validate(c.path, log.get());
        // Both cases end before the "Validating package" step, with the not-found message and the
        // failure from the path check itself.
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.message, load_string(IDS_PACKAGE_NOT_FOUND));
        EXPECT_EQ(run.last.api, c.api);
        EXPECT_EQ(run.last.code, c.code);
        EXPECT_FALSE(log->contains("Validating package"));
    }
}

// Opens path with the given access and sharing; the error code, or 0 when the open succeeded.
DWORD try_open(const std::wstring& path, DWORD access, DWORD share)
{
    // OPEN_EXISTING, so a probe never creates the file it tests.
    HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(h);
    return 0;
}

TEST(validation, share_modes_the_hold_relies_on)
{
    scratch_folder scratch(L"vx-validation-share");
    const std::wstring path = scratch.path() + L"p.exe";
    // A copy in scratch, so the shared good.exe is never held or changed.
    ASSERT_TRUE(CopyFileW(package("good.exe").c_str(), path.c_str(), FALSE));
    const DWORD r = GENERIC_READ, w = GENERIC_WRITE, sr = FILE_SHARE_READ, sw = FILE_SHARE_WRITE,
                sd = FILE_SHARE_DELETE;
    const struct {
        DWORD held_access, held_share, access, share, result;
    } cases[] = {
        // The archive reader shares writing; that only asks that nobody else denies it while
        // holding write access, so the validation's read-only hold lets it in.
        {r, sr, r, sr | sw, 0},
        {r, sr, r, sr, 0},  // the digest's whole-file read
        {r, sr, w, sr | sw | sd, ERROR_SHARING_VIOLATION},
        {r, sr, DELETE, sr | sw | sd, ERROR_SHARING_VIOLATION},
        // Refused when the holder itself writes.
        {r | w, sr | sw, r, sr | sw, 0},
        {r | w, sr | sw, r, sr, ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.held_access << " " << c.held_share << " " << c.access
                                        << " " << c.share);
        HANDLE held = CreateFileW(path.c_str(), c.held_access, c.held_share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(try_open(path, c.access, c.share), c.result);
        // Closing the held handle before the next case keeps each row independent of the one
        // before.
        CloseHandle(held);
    }
}

// Tries to change the package whenever validation logs a step, as another process could.
class meddling_logger final : public logger {
public:
    explicit meddling_logger(const std::wstring& path) : path_(path) {}
    void vwrite(std::string&, const char* format, va_list) override
    {
        // The raw format is compared, not the formatted line, so only these two steps trigger
        // meddling whatever prefix the log adds.
        const std::string step = format;
        if (step != "Validating package...\n" && step != "Loading file index...\n")
            return;
        ++steps;
        // Another writer must be refused with a sharing violation while validation holds the file.
        write_open = try_open(path_, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        // The delete must fail too; any nonzero code counts.
        delete_result = DeleteFileW(path_.c_str()) ? 0 : GetLastError();
        // A reader that shares writing, as the archive reader opens, must still get in.
        reader_open = try_open(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        // The && keeps a single failure at any step false for the rest of the run.
        all_refused = all_refused && write_open == ERROR_SHARING_VIOLATION && delete_result != 0 && reader_open == 0;
    }

    int steps = 0;
    bool all_refused = true;
    // The results of the last step, printed when all_refused is false.
    DWORD write_open = 0, delete_result = 0, reader_open = 0;

private:
    std::wstring path_;
};

TEST(validation, package_cannot_change_while_it_is_checked)
{
    scratch_folder scratch(L"vx-validation-hold");
    const std::wstring path = scratch.path() + L"p.exe";
    ASSERT_TRUE(CopyFileW(package("good.exe").c_str(), path.c_str(), FALSE));
    auto meddler = ref_ptr<meddling_logger>::adopt(new meddling_logger(path));
    validation_run run = validate(path, meddler.get());
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.files.entries.size(), 7u);
    // Exactly two steps, so meddling happened both before the signature checks and before the
    // index was loaded.
    EXPECT_EQ(meddler->steps, 2);
    EXPECT_TRUE(meddler->all_refused) << meddler->write_open << " " << meddler->delete_result << " "
                                      << meddler->reader_open;
    // Held while its index lives (the entries are read from it), released with the index.
    EXPECT_NE(try_open(path, GENERIC_WRITE, 0), 0u);
    // Resetting the index drops the hold, after which the exclusive open and the delete succeed.
    run.files = file_index{};
    EXPECT_EQ(try_open(path, GENERIC_WRITE, 0), 0u);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(validation, running_program_can_be_held_as_its_own_package)
{
    // By default the package is the running executable, whose image the loader keeps mapped: the
    // hold must not conflict with that. This test program carries no signature.
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A return of MAX_PATH means the path was truncated, so the bound is exclusive.
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    const validation_run run = validate(self);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.last.api, "$304");
    // The failure line sits indented by eight spaces in the message; the test program has no
    // signature.
    EXPECT_NE(run.message.find(L"        $304() failed with 0x"), std::wstring::npos);
    // The digest was read despite the loader's mapping, so the hold does not block the digest's
    // own read.
    EXPECT_EQ(run.message.find(L"<unavailable"), std::wstring::npos);
}

TEST(validation, package_being_written_elsewhere_is_refused)
{
    scratch_folder scratch(L"vx-validation-busy");
    const std::wstring path = scratch.path() + L"p.exe";
    ASSERT_TRUE(CopyFileW(package("good.exe").c_str(), path.c_str(), FALSE));
    // This writer shares reading, but validation's hold refuses to share writing, so the hold's
    // open fails.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    validation_run run = validate(path);
    // Closed before the checks, so the scratch file is free again whatever the results.
    CloseHandle(writer);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.last.api, "CreateFile");
    // Not even the digest can be taken while someone else may write.
    const std::wstring expected =
        replace_all(replace_all(load_string(IDS_SIGNATURE_UNVERIFIED), L"%f", L"CreateFile() failed with 0x00000020"),
                    L"%h", L"<unavailable, read error>");
    EXPECT_EQ(run.message, expected);
}

TEST(validation, md5_digests)
{
    // RFC 1321, appendix A.5.
    const struct {
        const char* text;
        const wchar_t* hex;
    } cases[] = {
        {"", L"D41D8CD98F00B204E9800998ECF8427E"},
        {"a", L"0CC175B9C0F1B6A831C399E269772661"},
        {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", L"F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        std::wstring hex;
        EXPECT_TRUE(md5_hex(c.text, hex));
        EXPECT_EQ(hex, c.hex);
    }
    // Each prebuilt package's digest text must equal the digest recorded for it.
    for (const auto& [name, hex] : build_machine_digests())
        EXPECT_EQ(package_digest_text(package(name.c_str())), widen(hex)) << name;
}

TEST(validation, digest_of_an_unreadable_or_oversized_file)
{
    scratch_folder scratch(L"vx-validation-digest");
    const std::wstring big = scratch.path() + L"big.exe";
    HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // One byte past 16 MiB (16777217 bytes), so the digest treats this file the same as a missing
    // one.
    size.QuadPart = 16 * 1024 * 1024 + 1;
    // Moving the pointer and setting the end grows the file without writing any data.
    EXPECT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);
    EXPECT_EQ(package_digest_text(big), L"<unavailable, read error>");
    EXPECT_EQ(package_digest_text(scratch.path() + L"missing.exe"), L"<unavailable, read error>");

    // A package too large to digest still gets its message.
    validation_run run = validate(big);
    EXPECT_FALSE(run.ok);
    // The grown file holds no signature, so validation fails at "$304" and still builds its
    // message with the unavailable digest.
    EXPECT_EQ(run.last.api, "$304");
    EXPECT_NE(run.message.find(L"File digest is <unavailable, read error>\n"), std::wstring::npos);
}

}  // namespace
