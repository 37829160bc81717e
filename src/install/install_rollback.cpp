#include "install/install_rollback.h"

#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/token.h"
#include "setup/setup_context.h"

namespace {

void undo_key(install_changes& changes, HKEY root, const std::wstring& key, uint32_t view)
{
    const key_guard* guard = changes.guard_of(root, key);
    if (guard && guard->existed) {
        (void)reg_restore_values(root, key, view, guard->values);
        return;
    }
    (void)reg_delete_key(root, key, view);
    if (guard) {
        for (const std::wstring& parent : guard->missing_parents)
            (void)reg_delete_key(root, parent, view);
    }
}

void undo_keys(install_changes& changes, HKEY root, const std::vector<std::wstring>& recorded, uint32_t view)
{
    for (const std::wstring& key : recorded)
        undo_key(changes, root, key, view);
}

// Keys written into but not recorded: a registration that failed part way, the file class.
void undo_unrecorded_keys(install_changes& changes, const undo_lists& undo, uint32_t view)
{
    for (const key_guard& guard : changes.keys) {
        const std::vector<std::wstring>& recorded = guard.root == HKEY_LOCAL_MACHINE ? undo.K : undo.k;
        bool listed = false;
        for (const std::wstring& key : recorded)
            listed = listed || _wcsicmp(key.c_str(), guard.key.c_str()) == 0;
        if (!listed)
            undo_key(changes, guard.root, guard.key, view);
    }
}

}  // namespace

void roll_back_installation(install_changes& changes, install_job& job)
{
    setup_context2& ctx = job.ctx;
    ctx.log().write(0, "Reversing changes...\n");
    post_status(job.status, L"failed\r\n", 0);
    post_status(job.status, L"Reversing changes ... \t", 0);

    undo_keys(changes, HKEY_LOCAL_MACHINE, ctx.undo.K, ctx.registry_view);
    undo_keys(changes, HKEY_CURRENT_USER, ctx.undo.k, ctx.registry_view);
    undo_unrecorded_keys(changes, ctx.undo, ctx.registry_view);
    for (const std::wstring& file : ctx.undo.f)
        (void)delete_file(file);
    changes.kept.restore();
    // After the files: what stays in the folder inherits from the rights put back. The owner it had
    // may be someone else, which takes the restore privilege that administrators hold unused.
    if (changes.folder_before) {
        (void)enable_privilege(restore_privilege);
        (void)apply_folder_rights(ctx.install_dir, changes.folder_before.get(), &ctx.errors());
    }
    // Last created first: a folder goes before the parent it was created in, so that a parent made
    // for it does not stay behind non-empty.
    for (auto folder = ctx.undo.d.rbegin(); folder != ctx.undo.d.rend(); ++folder)
        (void)remove_folder(*folder);
    for (auto folder = changes.template_folders.rbegin(); folder != changes.template_folders.rend(); ++folder)
        (void)remove_folder(*folder);

    post_status(job.status, L"ok\r\n", 0);
    ctx.log().write(0, "Installation FAILED\n");
    post_status(job.status, L"\r\nInstallation FAILED\r\n", 0);
}
