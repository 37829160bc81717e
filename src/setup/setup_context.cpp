/*
 * Keeps the setup's shared record and routes its log lines. probe fills rights, WOW64 state,
 * registry view and install paths once at start. Log lines go first into memory, then to a file
 * and, once a console is opened, to both; every change of sink rebuilds one chain through
 * chain_log_sinks, which repoints both log() and the API error logger. The destructor restores
 * file system redirection if disable_fs_redirection switched it off.
 */
#include "setup/setup_context.h"

#include <windows.h>

#include <cstdio>

#include "platform/special_folder.h"
#include "log/utf8.h"
#include "platform/console.h"
#include "platform/file_version.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/token.h"
#include "platform/wow64.h"
#include "setup/run_log.h"

// Starting on the null logger means log() always has something to write to, even before any sink
// exists.
setup_context2::setup_context2() : logger_(ref_ptr<logger>::share(&null_logger)) {}

setup_context2::~setup_context2()
{
    // Set only after a successful switch-off under WOW64, so outside WOW64 nothing is restored.
    if (fs_redirect_off)
        (void)revert_fs_redirection(fs_redirect_saved, &errors_);  // a failure is logged by errors_
}

void setup_context2::set_logger(logger* l)
{
    // The new reference is taken before the old one is given back: handing in the logger already
    // held must not free it on the way.
    logger_ = ref_ptr<logger>::share(l ? l : &null_logger);
    // API failures are reported through errors_, which must follow every change of logger or its
    // lines would go to the old one.
    errors_.set_logger(logger_.get());
}

void setup_context2::unrecognized_key(const ini_problem& problem)
{
    logger_->write(0, "Unrecognized ini key [%s] in file [%s], line %u\n", problem.key.c_str(), problem.file.c_str(),
                   static_cast<unsigned>(problem.line));
}

void setup_context2::invalid_value(const ini_problem& problem)
{
    logger_->write(0, "Invalid ini value for key [%s] in file [%s], line %u - [%s]\n", problem.key.c_str(),
                   problem.file.c_str(), static_cast<unsigned>(problem.line), problem.value.c_str());
    // The parser's explanation is added on a second line only when it gave one.
    if (!problem.error.empty())
        logger_->write(3, "-> %s\n", problem.error.c_str());
}

namespace {

const wchar_t current_version_key[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr int csidl_profile = 40;  // CSIDL_PROFILE

}  // namespace

bool setup_context2::probe(const std::wstring& app_folder_name)
{
    is_admin = ::is_admin();
    // When the query fails, elevation keeps its earlier value instead of taking unknown.
    uint32_t type = elevation_unknown;
    if (get_elevation(type, &errors_))
        elevation = type;
    // For example, an administrator whose token is limited still needs elevation, an administrator
    // with a full or default token does not, and a non-administrator always does.
    needs_elevation = !is_admin || elevation == elevation_limited;
    wow64 = is_wow64(&errors_);
    // Under WOW64 registry reads use the 64-bit view; otherwise 0 keeps the process's own view.
    registry_view = wow64 ? KEY_WOW64_64KEY : 0;

    if (!get_module_path(self, &errors_))
        return false;
    // The package is the running module itself, so its file version is the package version.
    package_path = self;
    if (!read_file_version(package_path.c_str(), package_version, &errors_))
        return false;

    // On 64-bit Windows the 64-bit view names the 64-bit program files folder, even for this
    // 32-bit process.
    std::wstring program_files;
    // An empty value would make a relative folder of the application name alone.
    if (reg_get_string(HKEY_LOCAL_MACHINE, current_version_key, L"ProgramFilesDir", program_files, registry_view,
                       &errors_) &&
        !program_files.empty())
        path_admin = with_backslash(program_files) + app_folder_name;

    std::wstring profile;
    // A missing profile folder is not a failure: path_user stays empty and the probe still
    // succeeds.
    if (!get_special_folder(csidl_profile, profile, &errors_))
        return true;
    path_user = with_backslash(profile) + L"Program Files\\" + app_folder_name;
    return true;
}

bool setup_context2::open_console()
{
    // A second call changes nothing and reports false.
    if (console_sink_)
        return false;
    // The logger chain goes in first, so that this happens once a run whatever the console does:
    // without a console of its own the lines still reach a redirected standard output.
    console_sink_ = ref_ptr<logger>::adopt(new std_fh_logger(stdout, false));
    chain_log_sinks();
    // The console is sized only when one was actually opened.
    if (::open_console())
        size_console();
    console = true;
    return true;
}

void setup_context2::hold_log_lines()
{
    held_ = ref_ptr<memory_logger>::adopt(new memory_logger);
    chain_log_sinks();
}

void setup_context2::drop_held_log_lines()
{
    held_.reset();
    chain_log_sinks();
}

bool setup_context2::attach_log_stream(FILE* stream, const std::wstring& path)
{
    // Held lines are written ahead of every later line, then released so that chain_log_sinks
    // picks the file sink instead.
    if (held_) {
        std::fputs(held_->text.c_str(), stream);
        std::fflush(stream);
        held_.reset();
    }
    file_sink_ = ref_ptr<logger>::adopt(new std_fh_logger(stream, false));
    log_path = path;
    chain_log_sinks();
    return true;
}

bool setup_context2::open_log_file(const std::wstring& path, bool append, api_error_cb* cb)
{
    std::wstring absolute;
    FILE* stream = nullptr;
    // log_path records the absolute form, not the path as given.
    if (!absolute_log_path(path, absolute, cb) || !open_log_stream(absolute, append, stream, cb))
        return false;
    log_temporary = false;
    return attach_log_stream(stream, absolute);
}

bool setup_context2::open_temporary_log_file(api_error_cb* cb)
{
    std::wstring path;
    FILE* stream = nullptr;
    if (!open_temporary_log(path, stream, cb))
        return false;
    log_temporary = true;
    return attach_log_stream(stream, path);
}

// Console and file (or the held lines) share one time stamp per line.
void setup_context2::chain_log_sinks()
{
    // The file sink wins over held lines; the memory copy serves only until a file is attached.
    logger* file_side = file_sink_ ? file_sink_.get() : held_.get();
    logger* console_side = console_sink_.get();
    // With no sink at all, logging falls back to the null logger.
    if (!file_side && !console_side) {
        set_logger(nullptr);
        return;
    }
    ref_ptr<logger> sinks;
    if (file_side && console_side)
        sinks = ref_ptr<logger>::adopt(new tee_logger(console_side, file_side));
    else
        sinks = ref_ptr<logger>::share(file_side ? file_side : console_side);
    // The time logger wraps the whole chain, so one stamp is made per line and both sides see it;
    // set_logger takes its own reference before the local ones go.
    const auto timed = ref_ptr<logger>::adopt(make_time_logger(sinks.get()));
    set_logger(timed.get());
}

void setup_context2::log_environment()
{
    // Skips the UTF-8 conversions of the paths when nothing would be written.
    if (is_null_logger(logger_.get()))
        return;
    logger_->write(3, "Environment:\n");
    logger_->write(3, "  is_admin          %d\n", is_admin ? 1 : 0);
    logger_->write(3, "  elevation         %d\n", static_cast<int>(elevation));
    logger_->write(3, "  needs_elevation   %d\n", needs_elevation ? 1 : 0);
    logger_->write(3, "  wow64             %d\n", wow64 ? 1 : 0);
    logger_->write(3, "  self              %s\n", to_utf8(self).c_str());
    logger_->write(3, "  path_admin        %s\n", to_utf8(path_admin).c_str());
    logger_->write(3, "  path_user         %s\n", to_utf8(path_user).c_str());
}

bool setup_context2::disable_fs_redirection()
{
    VX_ASSERT(!fs_redirect_off && fs_redirect_saved == nullptr, "file system redirection switched off twice");
    // Without WOW64 there is no redirection to switch off; fs_redirect_off stays false, so the
    // destructor does nothing.
    if (!wow64)
        return true;
    if (!::disable_fs_redirection(fs_redirect_saved, &errors_))
        return false;
    fs_redirect_off = true;
    return true;
}
