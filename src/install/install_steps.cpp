#include "install/install_steps.h"

#include "setup/display_name.h"
#include "install/launch_app.h"
#include "install/shortcut.h"
#include "install/template_deploy.h"
#include "setup/undo_record.h"
#include "setup/uninstall_registration.h"
#include "setup/write_whole_file.h"
#include "log/utf8.h"
#include "package/archive_parse.h"
#include "platform/file_version.h"
#include "platform/folder_rights.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/special_folder.h"
#include "setup/product.h"
#include "setup/settings_sets.h"
#include "setup/setup_context.h"

namespace {

constexpr int csidl_programs = 2;
constexpr int csidl_common_programs = 23;
const wchar_t undo_record_name[] = L"uninstall.dat";
const wchar_t current_version_key[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool ends_with(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The system's program files folders, in the 64-bit view both of them on 64-bit Windows, give what
// is made in them rights that only administrators may change.
bool in_program_files(const setup_context2& ctx)
{
    const std::wstring& dir = ctx.install_dir;  // with its backslash
    for (const wchar_t* name : {L"ProgramFilesDir", L"ProgramFilesDir (x86)"}) {
        std::wstring folder;
        if (reg_get_string(HKEY_LOCAL_MACHINE, current_version_key, name, folder, ctx.registry_view) &&
            !folder.empty() && folder.size() < dir.size() &&
            (folder.back() == L'\\' || dir[folder.size()] == L'\\') &&
            _wcsnicmp(dir.c_str(), folder.c_str(), folder.size()) == 0)
            return true;
    }
    return false;
}

}  // namespace

install_steps::install_steps(install_job& job)
    : job_(job), root_(job.settings.as_admin ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER)
{
    install_settings& s = job_.settings;
    setup_context2& ctx = job_.ctx;
    if (s.exe_bitness == 0)
        s.exe_bitness = ctx.wow64 ? 64 : 32;
    own_suffix_ = s.exe_bitness == 64 ? L",64" : L",32";
    other_suffix_ = s.exe_bitness == 64 ? L",32" : L",64";
    s.path = with_backslash(s.path);
    ctx.install_dir = s.path;
    ctx.app_path = ctx.install_dir + product::app_exe_name;
}

void install_steps::status(const wchar_t* text, DWORD pause_ms)
{
    post_status(job_.status, text, pause_ms);
}

std::vector<std::wstring>& install_steps::key_list()
{
    return root_ == HKEY_LOCAL_MACHINE ? job_.ctx.undo.K : job_.ctx.undo.k;
}

// The parent keys that writing the key created come first, farthest first: the uninstaller
// deletes in reverse order, each key before the parent it was created in, and so leaves the
// registry as it found it. A parent that was there before is never recorded. Every key recorded
// here was guarded before it was written.
void install_steps::record_key(const std::wstring& key, bool only_if_created)
{
    const key_guard* guard = changes_.guard_of(root_, key);
    if (only_if_created && guard->existed)
        return;
    std::vector<std::wstring>& keys = key_list();
    for (size_t i = guard->missing_parents.size(); i-- > 0;)
        keys.push_back(guard->missing_parents[i]);
    keys.push_back(key);
}

bool install_steps::create_program_folder()
{
    setup_context2& ctx = job_.ctx;
    if (is_folder(ctx.install_dir))
        return true;
    ctx.log().write(2, "Creating folder [%s] ...\n", to_utf8(ctx.install_dir).c_str());
    status(L"Creating program directory ... \t", 250);
    if (!create_folder(ctx.install_dir, &ctx.undo.d, &ctx.errors()))
        return false;
    ctx.undo.d.push_back(ctx.install_dir);
    status(L"ok\r\n", 0);
    return true;
}

// Before any file is written, so that each inherits the rights.
bool install_steps::protect_program_folder()
{
    setup_context2& ctx = job_.ctx;
    if (!job_.settings.as_admin || in_program_files(ctx))
        return true;
    ctx.log().write(2, "Protecting folder [%s] ...\n", to_utf8(ctx.install_dir).c_str());
    // A folder that was there before (the person chose it, or someone made it beforehand) gets its
    // owner and rights back in a rollback; the folder the previous step made is the last one made,
    // and a rollback removes it.
    const std::vector<std::wstring>& made = ctx.undo.d;
    if ((made.empty() || _wcsicmp(made.back().c_str(), ctx.install_dir.c_str()) != 0) &&
        !read_folder_rights(ctx.install_dir, changes_.folder_before, &ctx.errors()))
        return false;
    return protect_folder(ctx.install_dir, &ctx.errors());
}

bool install_steps::write_app_file(const std::wstring& entry, const std::wstring& name)
{
    setup_context2& ctx = job_.ctx;
    ctx.log().write(2, "  %s\n", to_utf8(name).c_str());
    status((L"        " + name + L" ... \t").c_str(), 250);
    const file_index_entry* found = find_entry(ctx.files, entry);
    if (!found) {
        ctx.errors().report("$ExtractFile", check_failed, entry);
        return false;
    }
    const std::wstring path = ctx.install_dir + name;
    if (!changes_.kept.keep(path, true, &ctx.errors()))
        return false;
    // Decoded as it is written: the package may hold entries far larger than the memory at hand.
    if (!write_entry_file(path, ctx.files, *found, stamp_mode::when_created, &ctx.errors()))
        return false;
    // A file written over keeps the creation time it had; only a new file keeps the stamp.
    (void)changes_.kept.carry_creation_time(path);
    ctx.undo.f.push_back(path);
    status(L"ok\r\n", 0);
    return true;
}

bool install_steps::write_app_files()
{
    job_.ctx.log().write(2, "Extracting files...\n");
    status(L"Extracting files...\r\n", 500);
    for (const file_index_entry& entry : job_.ctx.files.entries) {
        if (entry.name.empty() || entry.name[0] == L'_' || ends_with(entry.name, other_suffix_))
            continue;
        std::wstring name = entry.name;
        if (ends_with(name, own_suffix_))
            name.resize(name.size() - own_suffix_.size());
        if (!write_app_file(entry.name, name))
            return false;
    }
    return true;
}

bool install_steps::create_group()
{
    setup_context2& ctx = job_.ctx;
    const std::wstring& group = job_.settings.group;
    if (group.empty())
        return true;
    ctx.log().write(2, "Creating program group [%s] ...\n", to_utf8(group).c_str());
    status(L"Creating Start Menu program group ... \t", 500);
    std::wstring programs;
    const int csidl = job_.settings.as_admin ? csidl_common_programs : csidl_programs;
    if (!get_special_folder(csidl, programs, &ctx.errors()))
        return false;
    const std::wstring folder = with_backslash(with_backslash(programs) + group);
    if (!is_folder(folder)) {
        if (!create_folder(folder, &ctx.undo.d, &ctx.errors()))
            return false;
        ctx.undo.d.push_back(folder);
    }
    const std::wstring link = folder + product::shortcut_name;
    ctx.log().write(2, "Adding shortcut for [%s] ...\n", to_utf8(ctx.app_path).c_str());
    ctx.log().write(2, "  -> [%s]\n", to_utf8(link).c_str());
    if (!changes_.kept.keep(link, false, &ctx.errors()) ||
        !create_shortcut(link, ctx.app_path, product::app_name, L"", &ctx.errors()))
        return false;
    ctx.undo.f.push_back(link);
    status(L"ok\r\n", 0);
    return true;
}

bool install_steps::register_uninstaller()
{
    setup_context2& ctx = job_.ctx;
    if (!job_.settings.uninstaller)
        return true;
    ctx.log().write(2, "Adding uninstallation entry to registy [%s] ...\n",
                    root_ == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU");
    status(L"Setting up the uninstaller ... \t", 500);
    changes_.guard_key(root_, file_class_key, ctx.registry_view);
    changes_.guard_key(root_, product::uninstall_key, ctx.registry_view);
    if (!register_uninstall(ctx, root_, display_name_, false))
        return false;
    record_key(product::uninstall_key, false);
    record_key(file_class_key, true);
    status(L"ok\r\n", 0);
    return true;
}

bool install_steps::record_eula()
{
    setup_context2& ctx = job_.ctx;
    const DWORD accepted = job_.settings.eula_accepted ? 1 : 0;
    changes_.guard_key(root_, product::settings_key, ctx.registry_view);
    // Best effort: the acceptance is a courtesy to the application, not part of the installation.
    if (reg_set_value(root_, product::settings_key, L"EulaAccepted", REG_DWORD, &accepted, sizeof accepted,
                      ctx.registry_view))
        record_key(product::settings_key, false);
    return true;
}

bool install_steps::write_undo_record()
{
    setup_context2& ctx = job_.ctx;
    const std::wstring path = ctx.install_dir + undo_record_name;
    ctx.log().write(2, "Saving uninstallation details to %s ...\n", to_utf8(path).c_str());
    // A record that was there before is listed only once it has been kept aside: a rollback
    // deletes what the lists name, and a record it may not write over is the user's to keep.
    if (!changes_.kept.keep(path, true, &ctx.errors()))
        return false;
    // Listed before it is built, so that the record lists itself.
    ctx.undo.f.push_back(path);
    const std::string record = to_utf8(build_undo_record(ctx.undo));
    if (!write_whole_file(path, record.data(), record.size(), stamp_mode::never, &ctx.errors()))
        return false;
    status(L"ok\r\n", 500);
    return true;
}

bool install_steps::deploy_app_template()
{
    const std::wstring& source = job_.settings.app_template;
    if (source.empty())
        return true;
    status(L"Setting up app configuration from the template ... \t", 500);
    if (!deploy_template(source, job_.ctx, changes_.template_folders))
        return false;
    status(L"ok\r\n", 500);
    return true;
}

bool install_steps::launch_installed()
{
    if (!job_.settings.launch_app)
        return true;
    status(L"Launching the app ... \t", 0);
    if (!launch_app(job_.ctx, job_.settings.launch_app_as_admin))
        return false;
    status(L"ok\r\n", 500);
    return true;
}

std::wstring install_steps::installed_name() const
{
    if (!display_name_.empty())
        return display_name_;
    // Without the registration no name was made: the executable's own version names the release.
    file_version version;
    if (read_file_version(job_.ctx.app_path.c_str(), version))
        return names_of_release(version).display_name;
    return product::app_name;
}

void install_steps::finish()
{
    job_.ctx.log().write(2, "Completed\n");
    status((L"\r\n" + installed_name() + L" has been successfully installed on your system.\r\n").c_str(), 0);
    changes_.kept.discard();
    job_.settings.succeeded = true;
}
