/*
 * update_steps carries out one update. It locates the target (one named executable or the
 * registered installation), asks running instances to let go and waits, then replaces files
 * through a file_swap. The swap is committed on success or rolled back on failure, and only then
 * is the relaunch event reset. update_procedure wraps this in COM setup and stores the returned
 * mark in the settings.
 */
#include "update/update_procedure.h"

#include <windows.h>
#include <objbase.h>

#include <string>

#include "log/utf8.h"
#include "package/archive_parse.h"
#include "package/archive_reader.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/special_folder.h"
#include "setup/product.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"
#include "setup/undo_record.h"
#include "setup/uninstall_registration.h"
#include "update/executable_wait.h"
#include "update/file_swap.h"
#include "update/relaunch_signal.h"
#include "update/service_update.h"
#include "update/shortcut_rename.h"
#include "update/stamp_rule.h"

namespace {

// Shell folder numbers of the current user's and the all-users Programs menu, the two places where
// old shortcuts are looked for.
constexpr int csidl_programs = 2;
constexpr int csidl_common_programs = 23;

bool ends_with(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class update_steps {
public:
    // The registry root follows as_admin: machine-wide registration for an elevated update, the
    // user's own otherwise.
    explicit update_steps(update_settings& settings)
        : s_(settings), ctx_(*settings.context), root_(settings.as_admin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER)
    {
        // An unset bitness (0) is taken from the system, 64 under WOW64 and 32 otherwise; it picks
        // which build of each file is installed.
        if (s_.exe_bitness == 0)
            s_.exe_bitness = ctx_.wow64 ? 64 : 32;
        stamp_ = stamps_every_file(s_.display_name) ? stamp_mode::always : stamp_mode::never;
    }

    // Returns the failure mark.
    int32_t run()
    {
        const bool specific = !s_.this_exe.empty();
        // Each step runs only while the previous ones left update_succeeded, so the first
        // failure's mark is the one returned.
        int32_t failure = specific ? locate_specific() : locate_default();
        if (failure == update_succeeded)
            failure = let_go_and_wait();
        if (failure == update_succeeded)
            failure = specific ? replace_executable() : update_installation();
        if (failure == update_succeeded) {
            files_.commit();
        } else {
            // The old files come back before any instance starts again.
            files_.roll_back();
            ctx_.log().write(3, "Update FAILED\n");
        }
        // Reached on success and failure alike; when no event was opened, because no instance was
        // running, there is nothing to release.
        if (signal_.is_open()) {
            ctx_.log().write(3, "Signaling suspended instances to restart\n");
            signal_.release();
        }
        return failure;
    }

private:
    int32_t locate_specific()
    {
        // The folder is everything up to the last backslash: "C:\Tools\app.exe" gives install_dir
        // "C:\Tools\"; a bare file name fails.
        const size_t slash = s_.this_exe.find_last_of(L'\\');
        if (slash == std::wstring::npos)
            return update_no_exe_folder;
        ctx_.install_dir = s_.this_exe.substr(0, slash + 1);
        ctx_.app_path = s_.this_exe;
        ctx_.log().write(3, "Updating specific exe - %s\n", to_utf8(ctx_.app_path).c_str());
        return update_succeeded;
    }

    int32_t locate_default()
    {
        std::wstring location;
        if (!reg_get_string(root_, product::uninstall_key, L"InstallLocation", location, ctx_.registry_view,
                            &ctx_.errors()))
            return update_no_location;
        ctx_.install_dir = with_backslash(location);
        ctx_.app_path = ctx_.install_dir + product::app_exe_name;
        ctx_.log().write(3, "Updating default exe - %s\n", to_utf8(ctx_.app_path).c_str());
        return update_succeeded;
    }

    int32_t let_go_and_wait()
    {
        // Asking is skipped when no event was opened, but the wait below runs either way, with
        // release_attempts tries release_pause_ms apart.
        if (signal_.open(ctx_.app_path, &ctx_.errors())) {
            ctx_.log().write(3, "Signaling running instances to shut down...\n");
            signal_.ask_to_let_go(&ctx_.errors());
        }
        if (!wait_until_released(ctx_.app_path, release_attempts, release_pause_ms, &ctx_.errors()))
            return update_still_running;
        ctx_.log().write(3, "Exe is now available\n");
        return update_succeeded;
    }

    int32_t replace_executable()
    {
        std::string bytes;
        // The package holds both builds of the executable under suffixed entry names; the matching
        // one is written over app_path.
        const wchar_t* entry = s_.exe_bitness == 64 ? L"valmox2.exe,64" : L"valmox2.exe,32";
        if (!extract_file(ctx_.files, entry, bytes, &ctx_.errors()) ||
            !files_.replace(ctx_.app_path, bytes, stamp_mode::never, &ctx_.errors()))
            return update_exe_not_written;
        return update_succeeded;
    }

    int32_t update_installation()
    {
        // A missing or unreadable record leaves ctx_.undo as the context had it; the file list
        // grows from there.
        load_undo_record();
        if (!replace_app_files())
            return update_files_not_written;
        std::wstring display_name;
        (void)register_uninstall(ctx_, root_, display_name, true);
        // When the record names the uninstall key in neither list, it is added to K for an admin
        // update and to k otherwise.
        if (ctx_.undo.k.empty() && ctx_.undo.K.empty())
            (s_.as_admin ? ctx_.undo.K : ctx_.undo.k).push_back(product::uninstall_key);
        rename_old_shortcuts(csidl_programs);
        rename_old_shortcuts(csidl_common_programs);
        // Saved after the renames, which rewrite entries of ctx_.undo.f, so the record holds the
        // new shortcut names.
        save_undo_record();
        correct_service_command(product::service_name);
        ctx_.log().write(3, "Update completed\n");
        return update_succeeded;
    }

    void load_undo_record()
    {
        std::string record;
        if (read_whole_file(ctx_.install_dir + product::undo_record_name, record))
            parse_undo_record(record, ctx_.undo);
    }

    bool replace_app_files()
    {
        // With exe_bitness 64, "tool.dll,64" is written as "tool.dll" and "tool.dll,32" is
        // skipped. Names starting with an underscore are skipped, and unsuffixed names are written
        // as they are.
        const std::wstring own = s_.exe_bitness == 64 ? L",64" : L",32";
        const std::wstring other = s_.exe_bitness == 64 ? L",32" : L",64";
        for (const file_index_entry& entry : ctx_.files.entries) {
            if (entry.name.empty() || entry.name[0] == L'_' || ends_with(entry.name, other))
                continue;
            std::wstring name = entry.name;
            if (ends_with(name, own))
                name.resize(name.size() - own.size());
            // The first file that cannot be written stops the loop; files already replaced stay in
            // files_ for run to roll back.
            if (!replace_app_file(entry.name, ctx_.install_dir + name))
                return false;
        }
        return true;
    }

    bool replace_app_file(const std::wstring& entry, const std::wstring& target)
    {
        ctx_.log().write(3, "Extracting %s ...\n", to_utf8(target).c_str());
        std::string bytes;
        if (!extract_file(ctx_.files, entry, bytes, &ctx_.errors()) ||
            !files_.replace(target, bytes, stamp_, &ctx_.errors()))
            return false;
        ctx_.log().write(3, "OK\n");
        for (const std::wstring& recorded : ctx_.undo.f) {
            if (recorded == target)
                return true;
        }
        ctx_.undo.f.push_back(target);
        return true;
    }

    void rename_old_shortcuts(int csidl)
    {
        std::wstring programs;
        if (!get_special_folder(csidl, programs))
            return;
        const std::wstring pattern = old_shortcut_pattern(programs);
        // Entries are rewritten in place, and only when the rename succeeded, so a failed rename
        // keeps the old path that still exists.
        for (std::wstring& recorded : ctx_.undo.f) {
            if (!is_old_shortcut(recorded, pattern))
                continue;
            const std::wstring renamed = renamed_shortcut(recorded);
            if (replace_file(recorded, renamed))
                recorded = renamed;
        }
    }

    void save_undo_record()
    {
        // Swapped in whole like the application files: a write that fails leaves the old record
        // for the uninstaller instead of none.
        const std::string record = to_utf8(build_undo_record(ctx_.undo));
        (void)files_.replace(ctx_.install_dir + product::undo_record_name, record, stamp_mode::never, &ctx_.errors());
        ctx_.log().write(3, "Saved the undo info\n");
    }

    void correct_service_command(const wchar_t* service)
    {
        std::wstring corrected;
        if (correct_service_registration(service, corrected))
            ctx_.log().write(3, "Service command line: %s\n", to_utf8(corrected).c_str());
    }

    update_settings& s_;
    setup_context2& ctx_;
    HKEY root_;
    stamp_mode stamp_;
    relaunch_signal signal_;
    file_swap files_;
};

}  // namespace

void update_procedure(update_settings& settings)
{
    setup_context2& ctx = *settings.context;
    VX_ASSERT(!ctx.wow64 || ctx.fs_redirect_off, "update_procedure with the file-system redirection on");
    ctx.log().write(3, "Commencing update...\n");
    // CoUninitialize is paired only with a successful call, which includes S_FALSE on a thread
    // already initialized.
    const HRESULT com = CoInitialize(nullptr);
    update_steps steps(settings);
    settings.failure = steps.run();
    if (SUCCEEDED(com))
        CoUninitialize();
}
